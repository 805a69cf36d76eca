// TfrmBaseOpt: the form description, creation, the start, the system
// page, the required-field merge, the scheme control list, the
// environment's generation elements and the submission.
#include "framework/BaseOpt.h"

#include <algorithm>
#include <vector>

#include "framework/BaseGeneU.h"
#include "framework/GeneCondition.h"
#include "platform/base/DateTime.h"
#include "platform/base/SystemInfo.h"
#include "platform/com/Automation.h"
#include "platform/vcl/FormLoader.h"
#include "runtime/LibStrs.h"

namespace kqr {

namespace {

// The additions to TfrmBaseGene's form file. The period page is the last
// page of every form derived from this one.
constexpr const char* kFormText = R"(
inherited frmBaseOpt: TfrmBaseOpt
  inherited pgOption: TExtPageControl
    inherited tsOption2: TTabSheet
      object grpGenTime: TGroupBox
        Left = 8
        Top = 41
        Width = 220
        Height = 115
        Caption = '生成时间'
        TabOrder = 1
        object rdoRealTime: TKqRadioButton
          Left = 5
          Top = 12
          Width = 200
          Height = 17
          Hint = '信息需要立即生成'
          Caption = '实时生成信息'
          TabOrder = 0
          OnClick = rdoQueueClick
        end
        object rdoQueue: TKqRadioButton
          Left = 5
          Top = 28
          Width = 200
          Height = 17
          Hint = '排入工作队列等候运行'
          Caption = '放入工作队列'
          Checked = True
          TabOrder = 1
          OnClick = rdoQueueClick
        end
        object rdoExceptTime: TKqRadioButton
          Left = 5
          Top = 43
          Width = 200
          Height = 17
          Hint = '按设置时间生成报表'
          Caption = '在下列时间生成信息'
          TabOrder = 2
          OnClick = rdoExceptTimeClick
        end
        object pnlTime: TPanel
          Left = 15
          Top = 60
          Width = 200
          Height = 50
          BevelOuter = bvNone
          Enabled = False
          TabOrder = 3
          object lalHour: TLabel
            Left = 36
            Top = 32
            Caption = '时'
          end
          object lblMin: TLabel
            Left = 100
            Top = 32
            Caption = '分'
          end
          object lblSec: TLabel
            Left = 165
            Top = 32
            Caption = '秒'
          end
          object edDate: TMaskEdit
            Left = 1
            Top = 1
            Width = 85
            Height = 21
            Hint = '[F2]日期快手'
            TabOrder = 0
            OnEnter = edDateEnter
            OnExit = edDateExit
          end
          object btnDate: TF2Button
            Left = 88
            Top = 1
            Width = 21
            Height = 21
            Hint = '日期快手'
            AutoAlign = True
            F2Control = edDate
            GlyphIndex = 9
          end
          object edHour: TSpinEdit
            Left = 1
            Top = 27
            Width = 35
            Height = 21
            Hint = '时间: 时'
            MaxLength = 2
            MaxValue = 23
            MinValue = 0
            TabOrder = 1
            Value = 0
          end
          object edMin: TSpinEdit
            Left = 64
            Top = 27
            Width = 35
            Height = 21
            Hint = '时间: 分'
            MaxLength = 2
            MaxValue = 59
            MinValue = 0
            TabOrder = 2
            Value = 0
          end
          object edSec: TSpinEdit
            Left = 130
            Top = 27
            Width = 35
            Height = 21
            Hint = '时间: 秒'
            MaxLength = 2
            MaxValue = 59
            MinValue = 0
            TabOrder = 3
            Value = 0
          end
        end
      end
)"
#if KQ_GEN >= 9
                                  R"(      object chkNotify: TBitCheckBox
        Left = 10
        Top = 162
        Width = 96
        Height = 17
        Caption = '完成后通知'
        TabOrder = 2
        OnClick = chkNotifyClick
      end
      object btnNotify: TF2Button
        Left = 108
        Top = 156
        Width = 21
        Height = 21
        Hint = '选择需要通知的用户'
        AutoAlign = False
        Enabled = False
        GlyphIndex = 39
        OnClick = btnNotifyClick
      end
      object grpAlarm: TGroupBox
        Left = 8
        Top = 155
        Width = 140
        Height = 50
        Caption = '通知方式'
        TabOrder = 3
        Visible = False
)"
#else
                                  R"(      object grpAlarm: TGroupBox
        Left = 8
        Top = 155
        Width = 140
        Height = 50
        Caption = '通知方式'
        TabOrder = 2
)"
#endif
                                  R"(        object chkAlarm: TBitCheckBox
          Left = 8
          Top = 14
          Width = 120
          Height = 17
          Caption = '显示讯息'
          TabOrder = 0
        end
        object chkKqPager: TBitCheckBox
          Left = 8
          Top = 30
          Width = 120
          Height = 17
          Caption = 'B.B.CALL'
          TabOrder = 1
        end
      end
    end
    object tsPeriodOption: TTabSheet
      Caption = '周期性设置'
      ImageIndex = 2
      OnShow = tsPeriodOptionShow
      object lblPeriod1: TLabel
        Left = 12
        Top = 8
        Caption = '运行时间'
      end
      object sePeriodHour: TSpinEdit
        Left = 72
        Top = 4
        Width = 40
        Height = 21
        MaxLength = 2
        MaxValue = 23
        MinValue = 0
        TabOrder = 0
        Value = 0
        OnExit = sePeriodHourExit
      end
      object lblPeriod2: TLabel
        Left = 114
        Top = 8
        Caption = '时'
      end
      object sePeriodMin: TSpinEdit
        Left = 132
        Top = 4
        Width = 40
        Height = 21
        MaxLength = 2
        MaxValue = 59
        MinValue = 0
        TabOrder = 1
        Value = 0
        OnExit = sePeriodHourExit
      end
      object lblPeriod3: TLabel
        Left = 174
        Top = 8
        Caption = '分'
      end
      object gbCycleStyle: TGroupBox
        Left = 4
        Top = 28
        Width = 356
        Height = 90
        Caption = '循环模式'
        TabOrder = 2
        object rdoEveryday: TKqRadioButton
          Left = 10
          Top = 14
          Width = 70
          Height = 17
          Caption = '每天'
          Checked = True
          TabOrder = 0
          OnClick = rdoEverydayClick
        end
        object rdoEveryWeek: TKqRadioButton
          Left = 10
          Top = 32
          Width = 70
          Height = 17
          Caption = '每周'
          TabOrder = 1
          OnClick = rdoEveryWeekClick
        end
        object rdoEveryMonth: TKqRadioButton
          Left = 10
          Top = 50
          Width = 70
          Height = 17
          Caption = '每月'
          TabOrder = 2
          OnClick = rdoEveryMonthClick
        end
)"
#if KQ_GEN >= 9
                                  R"(        object rbEveryHour: TKqRadioButton
          Left = 10
          Top = 68
          Width = 70
          Height = 17
          Caption = '每小时'
          TabOrder = 3
          OnClick = rbEveryHourClick
        end
)"
#endif
                                  R"(        object pnDay: TPanel
          Left = 110
          Top = 13
          Width = 240
          Height = 52
          BevelOuter = bvNone
          TabOrder = 4
          object lblPeriod4: TLabel
            Left = 4
            Top = 8
            Caption = '每'
          end
          object meDay: TMaskEdit
            Left = 24
            Top = 4
            Width = 40
            Height = 21
            MaxLength = 3
            TabOrder = 0
            Text = '1'
            OnExit = meDayExit
          end
          object lblPeriod5: TLabel
            Left = 68
            Top = 8
            Caption = '天'
          end
        end
        object pnWeek: TPanel
          Left = 110
          Top = 13
          Width = 240
          Height = 52
          BevelOuter = bvNone
          TabOrder = 5
          Visible = False
          object lblPeriod6: TLabel
            Left = 4
            Top = 8
            Caption = ' 重复于每'
          end
          object meWeek: TMaskEdit
            Left = 64
            Top = 4
            Width = 28
            Height = 21
            MaxLength = 2
            TabOrder = 0
            Text = '1'
            OnExit = meDayExit
          end
          object lblPeriod7: TLabel
            Left = 96
            Top = 8
            Caption = '周的'
          end
          object cboDayofWeek: TComboBox
            Left = 126
            Top = 4
            Width = 80
            Height = 21
            Style = csDropDownList
            Items.Strings = ('星期日' '星期一' '星期二' '星期三' '星期四' '星期五' '星期六')
            TabOrder = 1
          end
        end
        object pnMonth: TPanel
          Left = 110
          Top = 13
          Width = 240
          Height = 52
          BevelOuter = bvNone
          TabOrder = 6
          Visible = False
          object rdomonth_1: TRadioButton
            Left = 4
            Top = 6
            Width = 36
            Height = 17
            Caption = '每'
            Checked = True
            TabOrder = 0
            OnClick = rdomonth_1Click
          end
          object meMonth_M1: TMaskEdit
            Left = 42
            Top = 4
            Width = 28
            Height = 21
            MaxLength = 2
            TabOrder = 1
            Text = '1'
            OnExit = meDayExit
          end
          object lblPeriod8: TLabel
            Left = 74
            Top = 8
            Caption = '个月的'
          end
          object meMonth_D: TMaskEdit
            Left = 116
            Top = 4
            Width = 28
            Height = 21
            MaxLength = 2
            TabOrder = 2
            Text = '1'
            OnExit = meMonth_DExit
          end
          object lblPeriod9: TLabel
            Left = 148
            Top = 8
            Caption = '日'
          end
          object rdomonth_2: TRadioButton
            Left = 4
            Top = 30
            Width = 36
            Height = 17
            Caption = '每'
            TabOrder = 3
            OnClick = rdomonth_2Click
          end
          object meMonth_M2: TMaskEdit
            Left = 42
            Top = 28
            Width = 28
            Height = 21
            MaxLength = 2
            TabOrder = 4
            Text = '1'
            OnExit = meDayExit
          end
          object lblPeriod10: TLabel
            Left = 74
            Top = 32
            Caption = '个月的'
          end
          object cbo1Month_M2: TComboBox
            Left = 116
            Top = 28
            Width = 62
            Height = 21
            Style = csDropDownList
            Items.Strings = ('第 1 个' '第 2 个' '第 3 个' '第 4 个' '最后')
            TabOrder = 5
          end
          object cbo2Month_M2: TComboBox
            Left = 180
            Top = 28
            Width = 62
            Height = 21
            Style = csDropDownList
            Items.Strings = ('星期日' '星期一' '星期二' '星期三' '星期四' '星期五' '星期六')
            TabOrder = 6
          end
        end
)"
#if KQ_GEN >= 9
                                  R"(        object pnEveryHour: TPanel
          Left = 103
          Top = 70
          Width = 240
          Height = 24
          BevelOuter = bvNone
          TabOrder = 7
          Visible = False
          object lblEveryHour: TDBLabel
            Left = 4
            Top = 5
            Caption = '每隔'
            AutoAlign = False
            AutoCaption = False
          end
          object edEveryHour: TKqEdit
            Left = 34
            Top = 1
            Width = 50
            Height = 21
            MaxLength = 6
            TabOrder = 0
            OnExit = edEveryHourExit
            OnKeyPress = edEveryHourKeyPress
          end
          object lblEveryHourEx: TLabel
            Left = 88
            Top = 5
            Caption = '小时处理一次数据'
          end
        end
)"
#endif
                                  R"(      end
      object gbCycleRang: TGroupBox
        Left = 4
        Top = 120
        Width = 356
        Height = 82
        Caption = '循环范围'
        TabOrder = 3
        object lblPeriod11: TLabel
          Left = 8
          Top = 18
          Caption = '开始日期'
        end
        object meStartDate: TMaskEdit
          Left = 62
          Top = 14
          Width = 80
          Height = 21
          TabOrder = 0
          Text = ''
        end
        object btnStartDate: TF2Button
          Left = 144
          Top = 14
          Width = 21
          Height = 21
          Hint = '日期快手'
          AutoAlign = True
          F2Control = meStartDate
          GlyphIndex = 9
        end
        object rbCycleRang_1: TRadioButton
          Left = 172
          Top = 12
          Width = 170
          Height = 17
          Caption = '没有退出日期'
          Checked = True
          TabOrder = 1
          OnClick = rbCycleRang_1Click
        end
        object rbCycleRang_2: TRadioButton
          Left = 172
          Top = 34
          Width = 60
          Height = 17
          Caption = '在反复'
          TabOrder = 2
          OnClick = rbCycleRang_2Click
        end
        object meCycleRang_2: TMaskEdit
          Left = 234
          Top = 32
          Width = 34
          Height = 21
          MaxLength = 3
          TabOrder = 3
          Text = '1'
          OnChange = meCycleRang_2Change
          OnExit = meDayExit
        end
        object lblPeriod12: TLabel
          Left = 272
          Top = 36
          Caption = '次后退出'
        end
        object rbCycleRang_3: TRadioButton
          Left = 172
          Top = 56
          Width = 76
          Height = 17
          Caption = '退出日期'
          TabOrder = 4
          OnClick = rbCycleRang_3Click
        end
        object meEndDate: TMaskEdit
          Left = 250
          Top = 54
          Width = 80
          Height = 21
          TabOrder = 5
          Text = ''
          OnChange = meEndDateChange
          OnExit = meEndDateExit
        end
        object btnEndDate: TF2Button
          Left = 332
          Top = 54
          Width = 21
          Height = 21
          Hint = '日期快手'
          AutoAlign = True
          F2Control = meEndDate
          GlyphIndex = 9
        end
      end
      object gbDynamicFields: TGroupBox
        Left = 4
        Top = 204
        Width = 356
        Height = 126
        Caption = '变动字段'
        TabOrder = 4
        object lblPeriod13: TLabel
          Left = 8
          Top = 20
          Caption = '   条件:'
        end
        object cbocondition: TComboBox
          Left = 62
          Top = 16
          Width = 200
          Height = 21
          Style = csDropDownList
          TabOrder = 0
          OnChange = cboconditionChange
        end
        object pnSp: TPanel
          Left = 2
          Top = 40
          Width = 352
          Height = 84
          BevelOuter = bvNone
          TabOrder = 1
          object spChangeDate_B: TBitCheckBox
            Left = 0
            Top = 2
            Width = 100
            Height = 17
            Caption = '变动起始日期'
            TabOrder = 0
            OnClick = spChangeDate_BClick
          end
          object lblRunDay_B: TLabel
            Left = 104
            Top = 4
            Caption = '=预定运行日'
          end
          object seDay_B1: TSpinEdit
            Left = 20
            Top = 20
            Width = 44
            Height = 21
            Enabled = False
            MaxValue = 99
            MinValue = -99
            TabOrder = 1
            Value = 0
            OnChange = seDay_B1Change
            OnEnter = seDay_B1Enter
            OnExit = seDay_B1Exit
          end
          object cboDay_B1: TComboBox
            Left = 66
            Top = 20
            Width = 44
            Height = 21
            Style = csDropDownList
            Enabled = False
            Items.Strings = ('周' '月')
            TabOrder = 2
            OnChange = seDay_B1Change
            OnEnter = seDay_B1Enter
          end
          object cboDay_B2: TComboBox
            Left = 112
            Top = 20
            Width = 76
            Height = 21
            Style = csDropDownList
            Enabled = False
            Items.Strings = ('加/减' '第一天' '最后一天')
            TabOrder = 3
            OnChange = cboDay_B2Change
            OnEnter = seDay_B1Enter
          end
          object seDay_B2: TSpinEdit
            Left = 190
            Top = 20
            Width = 50
            Height = 21
            Enabled = False
            MaxValue = 999
            MinValue = -999
            TabOrder = 4
            Value = 0
            OnChange = seDay_B1Change
            OnEnter = seDay_B1Enter
            OnExit = seDay_B1Exit
          end
          object lblDays_B: TLabel
            Left = 244
            Top = 24
            Caption = '天'
          end
          object spChangeDate_E: TBitCheckBox
            Left = 0
            Top = 44
            Width = 100
            Height = 17
            Caption = '变动截止日期'
            TabOrder = 5
            OnClick = spChangeDate_EClick
          end
          object lblRunDay_E: TLabel
            Left = 104
            Top = 46
            Caption = '=预定运行日'
          end
          object seDay_E1: TSpinEdit
            Left = 20
            Top = 62
            Width = 44
            Height = 21
            Enabled = False
            MaxValue = 99
            MinValue = -99
            TabOrder = 6
            Value = 0
            OnChange = seDay_B1Change
            OnEnter = seDay_B1Enter
            OnExit = seDay_B1Exit
          end
          object cboDay_E1: TComboBox
            Left = 66
            Top = 62
            Width = 44
            Height = 21
            Style = csDropDownList
            Enabled = False
            Items.Strings = ('周' '月')
            TabOrder = 7
            OnChange = seDay_B1Change
            OnEnter = seDay_B1Enter
          end
          object cboDay_E2: TComboBox
            Left = 112
            Top = 62
            Width = 76
            Height = 21
            Style = csDropDownList
            Enabled = False
            Items.Strings = ('加/减' '第一天' '最后一天')
            TabOrder = 8
            OnChange = cboDay_E2Change
            OnEnter = seDay_B1Enter
          end
          object seDay_E2: TSpinEdit
            Left = 190
            Top = 62
            Width = 50
            Height = 21
            Enabled = False
            MaxValue = 999
            MinValue = -999
            TabOrder = 9
            Value = 0
            OnChange = seDay_B1Change
            OnEnter = seDay_B1Enter
            OnExit = seDay_B1Exit
          end
          object lblDays_E: TLabel
            Left = 244
            Top = 66
            Caption = '天'
          end
        end
        object pnEdit: TPanel
          Left = 2
          Top = 40
          Width = 352
          Height = 84
          BevelOuter = bvNone
          TabOrder = 2
          object edChangeDate: TBitCheckBox
            Left = 0
            Top = 2
            Width = 100
            Height = 17
            Caption = '变动日期'
            TabOrder = 0
            OnClick = edChangeDateClick
          end
          object lblRunDay1: TLabel
            Left = 104
            Top = 4
            Caption = '=预定运行日'
          end
          object seDay1: TSpinEdit
            Left = 20
            Top = 20
            Width = 44
            Height = 21
            Enabled = False
            MaxValue = 99
            MinValue = -99
            TabOrder = 1
            Value = 0
            OnChange = seDay1Change
            OnEnter = seDay1Enter
            OnExit = seDay_B1Exit
          end
          object cboDay1: TComboBox
            Left = 66
            Top = 20
            Width = 44
            Height = 21
            Style = csDropDownList
            Enabled = False
            Items.Strings = ('周' '月')
            TabOrder = 2
            OnChange = seDay1Change
            OnEnter = seDay1Enter
          end
          object cboDay2: TComboBox
            Left = 112
            Top = 20
            Width = 76
            Height = 21
            Style = csDropDownList
            Enabled = False
            Items.Strings = ('加/减' '第一天' '最后一天')
            TabOrder = 3
            OnChange = cboDay2Change
            OnEnter = seDay1Enter
          end
          object seDay2: TSpinEdit
            Left = 190
            Top = 20
            Width = 50
            Height = 21
            Enabled = False
            MaxValue = 999
            MinValue = -999
            TabOrder = 4
            Value = 0
            OnChange = seDay1Change
            OnEnter = seDay1Enter
            OnExit = seDay_B1Exit
          end
          object lblDays1: TLabel
            Left = 244
            Top = 24
            Caption = '天'
          end
        end
      end
    end
  end
  inherited Panel1: TPanel
    inherited btnCancel: TBitBtn
      Left = 424
    end
    object btnPeriod: TSpeedButton
      Left = 8
      Top = 6
      Width = 75
      Height = 25
      Hint = '周期性工作设置'
      AllowAllUp = True
      GroupIndex = 2
      Caption = '周期性'
      OnClick = btnPeriodClick
    end
    object btnSpd: TSpeedButton
      Left = 405
      Top = 6
      Width = 13
      Height = 25
      Visible = False
      OnClick = btnSpdClick
    end
)"
#if KQ_GEN >= 9
                                  R"(    object btnOK01: TBitBtn
      Left = 96
      Top = 6
      Width = 75
      Height = 25
      Caption = '确定'
      TabOrder = 2
      Visible = False
    end
    object btnOK02: TBitBtn
      Left = 176
      Top = 6
      Width = 75
      Height = 25
      Caption = '确定'
      TabOrder = 3
      Visible = False
    end
  end
  object pmOKExit: TPopupMenu
    object miOKExit: TMenuItem
      Caption = '处理后直接退出作业(&C)'
      OnClick = miOKExitClick
    end
    object miOKNoExit: TMenuItem
      Caption = '处理后并不退出作业(&B)'
      OnClick = miOKNoExitClick
    end
  end
end
)"
#else
                                  R"(  end
  object pmOKExit: TPopupMenu
    Images = ImageList1
    object miOKExit: TMenuItem
      Caption = '处理后直接退出作业(&C)'
      ImageIndex = 5
      OnClick = miOKExitClick
    end
    object miOKNoExit: TMenuItem
      Caption = '处理后并不退出作业(&B)'
      ImageIndex = 6
      OnClick = miOKNoExitClick
    end
  end
end
)"
#endif
    ;

// The background colour of the pictures drawn below and the mask colour given to AddMasked in
// Loaded. A pixel left in this value counts as see-through, so nothing visible may be drawn in it.
const kq::TColor kOlive = kq::RGB(128, 128, 0);

// The two OK pictures, size x size on the olive transparent colour: the
// check of OK, with an open door for "close after" and a round arrow for
// "stay".
kq::TOwned<kq::TBitmap> OkPicture(bool closeAfter, int size) {
  // The check has fixed coordinates while the second sign hangs on the right edge through x0, so
  // the two fit side by side only when size is large enough. At size 16 the check covers columns 1
  // to 10 and the door columns 11 to 14; at size 14 the door would start at column 9 and cut into
  // the check.
  kq::TOwned<kq::TBitmap> bmp(kq::Create<kq::TBitmap>());
  bmp->SetSize(size, size);
  // Every pixel is set first because the strokes below colour only their own pixels and rely on
  // the rest being the transparent colour.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) bmp->SetPixelColor(x, y, kOlive);
  const kq::TColor green = kq::RGB(0, 128, 0);
  // The short stroke of the check, two pixels thick, going down from (1, 8) to (4, 10).
  for (int i = 0; i < 3; ++i) {
    bmp->SetPixelColor(1 + i, 8 + i, green);
    bmp->SetPixelColor(2 + i, 8 + i, green);
  }
  // The long stroke, also two pixels thick, starts at the foot of the short one in row 10 and
  // climbs to (10, 5), which makes the two strokes join without a gap.
  for (int i = 0; i < 6; ++i) {
    bmp->SetPixelColor(4 + i, 10 - i, green);
    bmp->SetPixelColor(5 + i, 10 - i, green);
  }
  // Left edge of the second sign, which needs four columns and leaves one free column at the
  // right: with size 16 it is 11, the sign ends at 14 and column 15 stays olive.
  const int x0 = size - 5;
  if (closeAfter) {
    // The two upright sides of the door, from row 2 to row size - 3; at size 16 that is rows 2 to
    // 13 in columns 11 and 14. The loop after this one closes the frame at the top and bottom.
    for (int y = 2; y < size - 2; ++y) {
      bmp->SetPixelColor(x0, y, kq::clMaroon);
      bmp->SetPixelColor(x0 + 3, y, kq::clMaroon);
    }
    for (int x = x0; x <= x0 + 3; ++x) {
      bmp->SetPixelColor(x, 2, kq::clMaroon);
      bmp->SetPixelColor(x, size - 3, kq::clMaroon);
    }
  } else {
    const int cy = size / 2;
    // One loop draws both sides and the top of the arrow. At size 16 the sides are columns 10 and
    // 14 in rows 6 to 10. For the top, d / 2 rounds toward zero and gives -1, 0, 0, 0, 1, so row 5
    // is filled from column 11 to 13 and the middle pixel is merely set three times.
    for (int d = -2; d <= 2; ++d) {
      bmp->SetPixelColor(x0 - 1, cy + d, kq::clNavy);
      bmp->SetPixelColor(x0 + 3, cy + d, kq::clNavy);
      bmp->SetPixelColor(x0 + 1 + d / 2, cy - 3, kq::clNavy);
    }
    // The bottom row gets two pixels with a hole between them, columns 11 and 13 in row 11 at size
    // 16, which leaves the ring open there.
    bmp->SetPixelColor(x0 + 2, cy + 3, kq::clNavy);
    bmp->SetPixelColor(x0, cy + 3, kq::clNavy);
  }
  // The caller owns the bitmap. Loaded passes just the raw pointer on, and the picture is freed at
  // the end of that statement.
  return bmp;
}

// btnSpd's arrow: a small triangle pointing down.
kq::TOwned<kq::TBitmap> ArrowPicture() {
  constexpr int n = 7;
  kq::TOwned<kq::TBitmap> bmp(kq::Create<kq::TBitmap>());
  bmp->SetSize(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) bmp->SetPixelColor(x, y, kOlive);
  // Each row loses one pixel at both ends: columns 0 to 6 in row 2, 1 to 5 in row 3, 2 to 4 in row
  // 4 and column 3 alone in row 5.
  for (int row = 0; row < 4; ++row)
    for (int x = row; x < n - row; ++x) bmp->SetPixelColor(x, 2 + row, kq::clBlack);
  return bmp;
}

// Climbs the parent chain from the control's parent, so a control does not lie on itself, and
// nesting of any depth is found. A null ancestor gives false, which lets callers pass a page field
// that is not set; the control itself must not be null.
bool LiesOn(const kq::TControl* Control, const kq::TWinControl* Ancestor) {
  if (!Ancestor) return false;
  for (const kq::TWinControl* p = Control->Parent(); p; p = p->Parent())
    if (p == Ancestor) return true;
  return false;
}

// The property a scheme saves of a control, by the first class that
// matches; nullptr for a control of another class.
const char* SchemeProperty(const kq::TWinControl* c) {
  // The order decides where a class fits more than one test. The edit test comes first and takes
  // every descendant of TCustomEdit, memos included, which is why CollectSchemeControls sorts
  // memos out before it asks. The results start with a dot so that they can be put straight behind
  // the control's name.
  if (dynamic_cast<const kq::TCustomEdit*>(c)) return ".text";
  if (dynamic_cast<const kq::TCustomComboBox*>(c)) return ".itemindex";
  if (dynamic_cast<const kq::TCustomCheckBox*>(c)) return ".checked";
  if (dynamic_cast<const TBitCheckBox*>(c)) return ".checked";
  if (dynamic_cast<const kq::TRadioButton*>(c) || dynamic_cast<const TKqRadioButton*>(c)) return ".checked";
  if (dynamic_cast<const TSelectPanel*>(c)) return ".style";
  if (dynamic_cast<const TKqRadioGroup*>(c)) return ".itemindex";
  return nullptr;
}

// A number typed into one of the time fields.
bool ReadTimePart(const kq::TCustomEdit* Edit, int& Value) { return kq::TryStrToInt(kq::Trim(Edit->Text()), Value); }

} // namespace

// Declared outside the unnamed namespace because its definition is in another source file; inside
// it the function would be local to this one and the call in the registration would not link.
void PublishPeriodMembers(kq::TClassBuilder<TfrmBaseOpt>& c);  // BaseOptPeriod.cpp

// The controls only the current generation's form file has.
void PublishCurrentFields([[maybe_unused]] kq::TClassBuilder<TfrmBaseOpt>& c) {
#if KQ_GEN >= 9
  // These names must agree with the object names in the form text, and the condition around them
  // with the one around that part of the text. The control and its published field have to appear
  // and disappear together.
  c.Field("chkNotify", &TfrmBaseOpt::chkNotify);
  c.Field("btnNotify", &TfrmBaseOpt::btnNotify);
  c.Field("btnOK01", &TfrmBaseOpt::btnOK01);
  c.Field("btnOK02", &TfrmBaseOpt::btnOK02);
  c.Method<&TfrmBaseOpt::chkNotifyClick>("chkNotifyClick");
  c.Method<&TfrmBaseOpt::btnNotifyClick>("btnNotifyClick");
#endif
}

// Registers the class with the form loader. The strings are the link between the form text and the
// members: an object is matched to its field and an OnClick line to its method by name, so
// renaming a control or handler means changing the member, its string here and the text together.
KQ_IMPLEMENT_CLASS(TfrmBaseOpt, [](kq::TClassBuilder<TfrmBaseOpt>& c) {
  c.Field("grpGenTime", &TfrmBaseOpt::grpGenTime);
  c.Field("rdoRealTime", &TfrmBaseOpt::rdoRealTime);
  c.Field("rdoQueue", &TfrmBaseOpt::rdoQueue);
  c.Field("rdoExceptTime", &TfrmBaseOpt::rdoExceptTime);
  c.Field("pnlTime", &TfrmBaseOpt::pnlTime);
  c.Field("edDate", &TfrmBaseOpt::edDate);
  c.Field("btnDate", &TfrmBaseOpt::btnDate);
  c.Field("edHour", &TfrmBaseOpt::edHour);
  c.Field("edMin", &TfrmBaseOpt::edMin);
  c.Field("edSec", &TfrmBaseOpt::edSec);
  c.Field("lalHour", &TfrmBaseOpt::lalHour);
  c.Field("lblMin", &TfrmBaseOpt::lblMin);
  c.Field("lblSec", &TfrmBaseOpt::lblSec);
  PublishCurrentFields(c);
  // The form text also names controls and handlers of the period page, such as rdoEverydayClick;
  // their names are published by this call, which therefore belongs to the same registration.
  PublishPeriodMembers(c);
  c.Field("grpAlarm", &TfrmBaseOpt::grpAlarm);
  c.Field("chkAlarm", &TfrmBaseOpt::chkAlarm);
  c.Field("chkKqPager", &TfrmBaseOpt::chkKqPager);
  c.Field("tsPeriodOption", &TfrmBaseOpt::tsPeriodOption);
  c.Field("btnPeriod", &TfrmBaseOpt::btnPeriod);
  c.Field("btnSpd", &TfrmBaseOpt::btnSpd);
  c.Field("pmOKExit", &TfrmBaseOpt::pmOKExit);
  c.Field("miOKExit", &TfrmBaseOpt::miOKExit);
  c.Field("miOKNoExit", &TfrmBaseOpt::miOKNoExit);
  // No event line in kFormText names the handlers from here to btnCancelClick. Each of them calls
  // the TfrmBaseGene handler of the same name first and then adds its own part.
  c.Method<&TfrmBaseOpt::FormCreate>("FormCreate");
  c.Method<&TfrmBaseOpt::FormShow>("FormShow");
  c.Method<&TfrmBaseOpt::FormDestroy>("FormDestroy");
  c.Method<&TfrmBaseOpt::btnInsertClick>("btnInsertClick");
  c.Method<&TfrmBaseOpt::btnOkClick>("btnOkClick");
  c.Method<&TfrmBaseOpt::btnCancelClick>("btnCancelClick");
  c.Method<&TfrmBaseOpt::btnSpdClick>("btnSpdClick");
  c.Method<&TfrmBaseOpt::miOKExitClick>("miOKExitClick");
  c.Method<&TfrmBaseOpt::miOKNoExitClick>("miOKNoExitClick");
  c.Method<&TfrmBaseOpt::rdoQueueClick>("rdoQueueClick");
  c.Method<&TfrmBaseOpt::rdoExceptTimeClick>("rdoExceptTimeClick");
  c.Method<&TfrmBaseOpt::edDateEnter>("edDateEnter");
  c.Method<&TfrmBaseOpt::edDateExit>("edDateExit");
  // The pieces of kFormText, with those chosen by KQ_GEN between them, are adjacent literals and
  // so form one string. The preprocessor must leave the object and end lines balanced in both
  // cases, since the text is parsed here as a whole.
  c.Resource(kq::TFormResource::Parse(kFormText));
})

TfrmBaseOpt::TfrmBaseOpt(kq::TComponent* AOwner) : TfrmBaseGene(AOwner) {}

TfrmBaseOpt::~TfrmBaseOpt() = default;

// Runs when the form text has been read, so the controls exist and their own pictures are known. A
// picture is drawn only where the button has none, which keeps one that a derived form brings
// along. FormCreate relies on this step, because ShowOkGlyph copies the pictures made here.
void TfrmBaseOpt::Loaded() {
  TfrmBaseGene::Loaded();
#if KQ_GEN >= 9
  // btnOK01 and btnOK02 are invisible and serve as picture stores: the first holds "stay", the
  // second "close after". ShowOkGlyph reads them in the same assignment, so the two flags must not
  // be swapped on one side alone.
  if (btnOK01 && btnOK01->Glyph()->Empty()) btnOK01->SetGlyph(OkPicture(false, 16).get());
  if (btnOK02 && btnOK02->Glyph()->Empty()) btnOK02->SetGlyph(OkPicture(true, 16).get());
#else
  // The older form file's image list carries the two OK pictures after the
  // scheme panel's five.
  if (ImageList1 && ImageList1->Count() == 5) {
    // The order fixes the indexes. With five pictures present the "close after" one gets index 5
    // and the "stay" one index 6, the ImageIndex values of miOKExit and miOKNoExit in the form
    // text. The test for exactly five also keeps a second pass from adding them again.
    ImageList1->AddMasked(OkPicture(true, ImageList1->Width()).get(), kOlive);
    ImageList1->AddMasked(OkPicture(false, ImageList1->Width()).get(), kOlive);
  }
#endif
  if (btnSpd && btnSpd->Glyph()->Empty()) btnSpd->SetGlyph(ArrowPicture().get());
}

// ---- creation, showing, destruction -------------------------------------------------

void TfrmBaseOpt::FormCreate(kq::TObject* Sender) {
  // The base handler comes first and the defaults of this class are laid on top of it.
  TfrmBaseGene::FormCreate(Sender);
  // The picture and FCloseAfterOk express the same choice but are set separately, so wherever one
  // changes the other has to follow. A new form starts with "close after" in both.
  ShowOkGlyph(true);
  edDate->SetText("");
  // Holds until Initialize has asked the server; a form started without a server keeps 0.
  FSQLType = 0;
  FCloseAfterOk = true;
}

// btnSpd is hidden in the form text and is placed here against the right edge of btnOk, with the
// same top and height, so the two look like one split button. The position is taken after the base
// handler and from btnOk itself, so a derived form may put its OK button elsewhere without moving
// btnSpd too.
void TfrmBaseOpt::FormShow(kq::TObject* Sender) {
  TfrmBaseGene::FormShow(Sender);
  btnSpd->SetBounds(btnOk->Left() + btnOk->Width(), btnOk->Top(), btnSpd->Width(), btnOk->Height());
  btnSpd->SetVisible(true);
}

// FVarFields is released after the base handler has run, so that handler still finds it in place.
void TfrmBaseOpt::FormDestroy(kq::TObject* Sender) {
  TfrmBaseGene::FormDestroy(Sender);
  FVarFields.reset();
}

// Changes the picture of btnOk and nothing else; whether the form closes is decided by
// FCloseAfterOk, which the callers set themselves.
void TfrmBaseOpt::ShowOkGlyph(bool CloseAfter) {
#if KQ_GEN >= 9
  const kq::TBitBtn* from = CloseAfter ? btnOK02 : btnOK01;
  btnOk->SetGlyph(from->Glyph());
  // Copied after the picture because in the VCL assigning a glyph can work out the number of
  // images anew from its width and height.
  btnOk->SetNumGlyphs(from->NumGlyphs());
#else
  kq::TOwned<kq::TBitmap> picture(kq::Create<kq::TBitmap>());
  // The picture is looked up through the menu item's own index, so the button and its menu entry
  // show the same one. It needs the two images that Loaded appends to the list.
  ImageList1->GetBitmap((CloseAfter ? miOKExit : miOKNoExit)->ImageIndex(), picture.get());
  btnOk->SetGlyph(picture.get());
#endif
}

// ---- start-up -------------------------------------------------------------------------

void TfrmBaseOpt::InitProgramInfo() {
  // The base sets its own values first; the assignments below replace them for forms of this kind.
  TfrmBaseGene::InitProgramInfo();
  // One date field of the system page and two of the period page are registered together, so all
  // three follow the date format of the system settings. The list is separated by commas.
  SetDateFields("edDate,meStartDate,meEndDate");
  // 12 is the highest index that GetEnvValues writes into the environment, so an element added
  // there needs this number raised as well.
  FEnvCount = 12;
  FHostObjectFlags = 1u << 4;  // the lookup window alone
}

void TfrmBaseOpt::SetServerName(TSocketConnection* Connection) {
  TfrmBaseGene::SetServerName(Connection);
  // Set after the base call, so this name is the one that stands when the connection is opened.
  Connection->SetServerName("MortekS.dmMortek");
}

// Everything that needs a started form is done only when the base start succeeds, and the base
// result is returned unchanged. The server is asked before the form becomes visible, so an
// exception from one of these calls leaves the method with the form not yet shown by it.
bool TfrmBaseOpt::Initialize(const Variant& StartArray) {
  const bool started = TfrmBaseGene::Initialize(StartArray);
  if (started) {
    edDate->SetText("");
    // A form of another program starts without a server: nothing to ask.
    if (FAppServer.IsDispatch()) {
      // Only the low byte of the answer is kept because the field is eight bits wide: an answer of
      // 258 would be stored as 2.
      FSQLType = static_cast<std::uint8_t>(kq::CallMethod(FAppServer, "SQLType").AsInteger() & 0xFF);
      LoadPower();
    }
    if (!IsDllModule()) SetVisible(true);
    // Relies on the period page being the last one, as stated at the form text; a page added
    // behind it would be hidden in its place. The tab shows only while btnPeriod is pressed. A
    // form with no pages gives -1 here and is passed over.
    const int last = pgOption->PageCount() - 1;
    if (last >= 0) pgOption->Pages(last)->SetTabVisible(btnPeriod->Down());
    // Raised at each successful start, so a form that is started again has the mark set again
    // whatever happened to it during the previous run.
    FPeriodTabNeedsInit = true;
  }
#if KQ_GEN >= 9
  // Cleared even when the start fails. GetEnvValues sends this text whenever chkNotify is checked,
  // so a selection from an earlier start must not be left in it.
  FNotifyXml.clear();
#endif
  return started;
}

void TfrmBaseOpt::LoadPower() {
  // The server object must be connected, which Initialize tests before it calls this method. The
  // arguments are taken by position, so their order is part of the server's interface. The reply
  // is not examined here but handed whole to SetProgramEnv.
  const Variant reply = kq::CallMethod(
      FAppServer, "GetPower",
      kq::VarArrayOf({Variant(FDBName), Variant(FUserID), Variant(FProgramCode), Variant(AnsiString())}));
  SetProgramEnv(reply);
}

// The controls must be collected before the list is tested. When it is still blank there is
// nothing a condition scheme could save, and the scheme panel is hidden.
void TfrmBaseOpt::AfterProgramEnv() {
  TfrmBaseGene::AfterProgramEnv();
  CollectSchemeControls();
  if (kq::Trim(FSchemeControls).empty()) pnlCondition->SetVisible(false);
}

// Builds the list of what a scheme saves, one "Name.property;" for each control. An edit named
// edCust, for example, adds "edCust.text;" and a check box chkAll adds "chkAll.checked;". The text
// is appended, so entries that FSchemeControls already holds stay in front. SaveCondition gets the
// finished list in btnInsertClick.
void TfrmBaseOpt::CollectSchemeControls() {
  for (int p = 0; p < pgOption->PageCount(); ++p) {
    std::vector<kq::TWinControl*> controls;
    // In the VCL this list also takes in the controls nested in panels and group boxes, not just
    // the direct children of the page, so one pass per page is enough.
    pgOption->Pages(p)->GetTabOrderList(controls);
    for (const kq::TWinControl* c : controls) {
      // An entry is tied to its control by name alone, so a control without one cannot be listed.
      if (kq::Trim(c->Name()).empty()) continue;
      // The run time and the period belong to a single submission and not to the condition, so
      // neither page goes into a scheme.
      if (LiesOn(c, tsPeriodOption) || LiesOn(c, tsOption2)) continue;
      // Must come before the property lookup: a memo is a descendant of TCustomEdit and would
      // otherwise be listed with ".text".
      if (dynamic_cast<const kq::TCustomMemo*>(c)) continue;
      // Classes without a known property give nullptr and are left out silently. A new kind of
      // input control needs a line in SchemeProperty before schemes can hold its value.
      if (const char* property = SchemeProperty(c)) FSchemeControls += c->Name() + property + ";";
    }
  }
}

// ---- the system page ------------------------------------------------------------------

void TfrmBaseOpt::ArrangeSystemPage() {
  // Sets again in code the places and sizes that the form text gives, so a derived form whose own
  // text has moved these controls ends up with the same system page. A change of layout must
  // therefore be made in both places.
  TfrmBaseGene::ArrangeSystemPage();
  // Lower limits only: a form 300 wide grows to 340, while one 500 wide is left alone.
  if (Width() < 340) SetWidth(340);
  if (Height() < 275) SetHeight(275);
  edPrintDate->SetTabOrder(0);
  // Sets position and tab order, leaving the size as it is. In the VCL a new tab order moves a
  // control within the list of its siblings and shifts the others, so the controls of one parent
  // are placed in ascending order, beginning with edPrintDate at 0.
  auto place = [](kq::TWinControl* c, int left, int top, int tabOrder) {
    c->SetLeft(left);
    c->SetTop(top);
    c->SetTabOrder(tabOrder);
  };
  place(grpGenTime, 8, kIsCurrentGeneration ? 41 : 35, 1);
  grpGenTime->SetWidth(220);
  grpGenTime->SetHeight(115);
  place(rdoRealTime, 5, 12, 0);
  place(rdoQueue, 5, 28, 1);
  place(rdoExceptTime, 5, 43, 2);
  // These coordinates count from the corner of grpGenTime. The panel ends at 15 + 200 = 215 and 60
  // + 50 = 110, just inside the group's 220 by 115; enlarging it means enlarging the group too.
  pnlTime->SetBounds(15, 60, 200, 50);
  pnlTime->SetTabOrder(3);
  place(edDate, 1, 1, 0);
  place(edHour, 1, 27, 1);
  place(edMin, 64, 27, 2);
  place(edSec, 130, 27, 3);
  // In the current generation each label starts right behind its field: the fields are 35 wide in
  // the form text and begin at 1, 64 and 130, so they end at 36, 99 and 165. The other generation
  // keeps about ten pixels more.
  const int labelLeft[] = {kIsCurrentGeneration ? 36 : 45, kIsCurrentGeneration ? 100 : 110,
                           kIsCurrentGeneration ? 165 : 175};
  kq::TLabel* labels[] = {lalHour, lblMin, lblSec};
  for (int i = 0; i < 3; ++i) {
    labels[i]->SetLeft(labelLeft[i]);
    labels[i]->SetTop(32);
  }
#if KQ_GEN >= 9
  place(chkNotify, 10, 162, 2);
  // The check box runs from 10 to 106 in the form text, and the button normally follows at 108.
  // Under code page 437 it moves 52 pixels to the right and leaves that much more room for the
  // caption.
  btnNotify->SetLeft(GetUICodePage() == "437" ? 160 : 108);
  btnNotify->SetTop(156);
#else
  place(grpAlarm, 8, 155, 2);
  grpAlarm->SetWidth(140);
  grpAlarm->SetHeight(50);
  place(chkAlarm, 8, 14, 0);
  place(chkKqPager, 8, 30, 1);
#endif
  // The form text already has AutoAlign on, so it is switched off first to make the second call a
  // real change. Both calls must stay behind the placing of edDate, the control this button
  // belongs to.
  btnDate->SetAutoAlign(false);
  btnDate->SetAutoAlign(true);
}

// ---- required fields --------------------------------------------------------------------

void TfrmBaseOpt::SetRequiredFields(const AnsiString& List) {
  // The sheet of a control: its ancestor right on a page control (or on
  // the form).
  auto sheetOf = [this](kq::TControl* c) {
    while (c->Parent() && c->Parent() != this && !dynamic_cast<kq::TPageControl*>(c->Parent())) c = c->Parent();
    // For edDate the climb passes pnlTime and grpGenTime and ends at tsOption2. With page controls
    // nested in one another, the innermost one decides which sheet is returned.
    return c;
  };
  // Merges two groups of required fields that are set independently: those of the program's own
  // pages and those of the system and period pages. Each call replaces one group and carries the
  // other over from FRequiredFields. Suppose "edCust;N,edDate" is in force, edCust being on a
  // program page. A program call with "edItem" gives "edItem,edDate"; a rebuild with
  // "edDate,meStartDate" gives "edDate,meStartDate,edCust;N".
  AnsiString kept;
  std::vector<AnsiString> keptNames;
  AnsiString rest = FRequiredFields;
  while (!rest.empty()) {
    // Works on a copy, since FRequiredFields must stay whole until the base method is called at
    // the end. Each token is cut off the front of rest, which is what ends the loop.
    AnsiString entry = CutFirstToken(rest, ",");
    const AnsiString name = kq::Trim(CutFirstToken(entry, ";"));
    const AnsiString second = kq::Trim(CutFirstToken(entry, ";"));
    // A name is carried over once, ignoring case, with the flag of its first entry.
    if (std::any_of(keptNames.begin(), keptNames.end(), [&](const AnsiString& n) { return kq::SameText(n, name); }))
      continue;
    auto* control = dynamic_cast<kq::TWinControl*>(FindComponent(name));
    // A name that no longer belongs to a windowed control of this form is dropped from the list.
    if (!control) continue;
    const kq::TControl* sheet = sheetOf(control);
    const bool framework = sheet == tsOption2 || sheet == tsPeriodOption;
    // Skips the group that this call replaces. In a rebuild that is the entries of the system and
    // period pages, otherwise those of the program's own pages.
    if (FRebuildingRequired == framework) continue;
    kept += "," + name;
    // The flag matters for the program's own fields: one marked "N" is coloured but not tested,
    // and losing the mark in a rebuild would turn it into a field the user has to fill.
    if (FRebuildingRequired && !second.empty()) kept += ";" + second;
    keptNames.push_back(name);
  }
  // The base method receives the complete list and knows nothing of the two groups. The new names
  // stand first, the carried ones behind them.
  TfrmBaseGene::SetRequiredFields(List + kept);
}

void TfrmBaseOpt::RebuildRequired(const AnsiString& Names) {
  // Puts the flag back when the scope is left, also when SetRequiredFields throws. If it stayed
  // true, the next call from a program would keep the old fields of its pages and drop those of
  // the system page.
  struct Flag {
    bool& flag;
    ~Flag() { flag = false; }
  } rebuilding{FRebuildingRequired};
  FRebuildingRequired = true;
  // Names replaces everything required on the system and period pages. A caller must therefore
  // pass all the names it still wants there, not just the new one.
  SetRequiredFields(Names);
}

void TfrmBaseOpt::rdoQueueClick(kq::TObject*) {
  // Serves both rdoRealTime and rdoQueue, neither of which uses the time fields. FTimeRequired is
  // emptied before the rebuild, and as it is also the list passed on, edDate stops being required.
  pnlTime->SetEnabled(false);
  FTimeRequired.clear();
  RebuildRequired(FTimeRequired);
}

void TfrmBaseOpt::rdoExceptTimeClick(kq::TObject*) {
  // The opposite of rdoQueueClick: the time fields open up and edDate has to be filled. While
  // btnPeriod is pressed the period page has required fields too, and since a rebuild replaces the
  // whole group, they are passed along through PeriodRequired.
  pnlTime->SetEnabled(true);
  FTimeRequired = "edDate";
  if (!btnPeriod->Down()) {
    RebuildRequired(FTimeRequired);
    return;
  }
  RebuildRequired(PeriodRequired(false));
}

// Joins the parts that are not empty with commas in a fixed order. With "meDay" as the pattern
// part, an empty range part and "edDate" as the time part, the result is "meDay,edDate". Skipping
// the empty parts avoids blank entries. The saved part is recognised by its address, not by its
// text, and comes in only on request.
AnsiString TfrmBaseOpt::PeriodRequired(bool WithSaved) const {
  AnsiString names;
  for (const AnsiString* part : {&FSavedRequired, &FPatternRequired, &FRangeRequired, &FTimeRequired}) {
    if (part->empty() || (part == &FSavedRequired && !WithSaved)) continue;
    if (!names.empty()) names += ",";
    names += *part;
  }
  return names;
}

// Both handlers are empty, but the form text names them for OnEnter and OnExit of edDate and the
// registration publishes them, so they cannot be removed on their own.
void TfrmBaseOpt::edDateEnter(kq::TObject*) {}
void TfrmBaseOpt::edDateExit(kq::TObject*) {}

// ---- the request ----------------------------------------------------------------------------

bool TfrmBaseOpt::BuildJobParams() {
  // The period elements extend the finished request, so they are added only after the base has
  // collected and checked the environment, captions and values. A failure in either step stops the
  // submission in btnOkClick.
  if (!TfrmBaseGene::BuildJobParams()) return false;
  return !btnPeriod->Down() || AddPeriodElements();
}

bool TfrmBaseOpt::GetEnvValues(Variant& Env, int Count) {
  // The base fills its part of the environment first; this method then adds elements 9 to 12.
  // Element 9 is written for a periodic job only.
  if (!TfrmBaseGene::GetEnvValues(Env, Count)) return false;
  // The run date is written and read back in this format; it stays so.
  kq::processFormatSettings().SetShortDateFormat("YYYY/MM/DD");
  const bool periodic = btnPeriod->Down();
  if (periodic) Env.PutElement({9}, Variant(kq::LowerCase(FProgramKind)));
  // The present moment is the default and stays in place for the queue and for immediate running.
  // ReadRunTime overwrites it only when it has a complete date and time.
  Variant runTime = kq::VarFromDateTime(kq::Now());
  // 0 puts the job in the queue, 1 runs it at once and 2 runs it at the time given. The last is
  // what remains when neither of the first two buttons is checked.
  int mode = rdoQueue->Checked() ? 0 : rdoRealTime->Checked() ? 1 : 2;
  bool ok = true;
  // An unusable time is reported and makes the method return false, yet the remaining elements are
  // still written, with mode 0 and the present moment. Env is thus filled in either case, and the
  // return value alone tells whether it may be used.
  if (mode == 2 && !ReadRunTime(periodic, runTime)) {
    mode = 0;
    ReportMsgCode("E;000005;" + MsgTextOrEmpty(this, "I", "000009") + MsgTextOrEmpty(this, "I", "000010"));
    ok = false;
  }
  Env.PutElement({10}, Variant(mode));
  Env.PutElement({11}, runTime);
#if KQ_GEN >= 9
  // The stored selection is sent only while the box is checked. Unchecking it sends an empty text
  // but keeps FNotifyXml, so checking it again needs no new selection.
  Env.PutElement({12}, Variant(chkNotify->Checked() ? FNotifyXml : AnsiString()));
#else
  // The two boxes are packed into one number that starts at 1: none gives 1, chkAlarm 2,
  // chkKqPager 3 and both 4. A reader has to subtract 1 before testing the bits.
  Env.PutElement({12}, Variant(1 + (chkAlarm->Checked() ? 1 : 0) + (chkKqPager->Checked() ? 2 : 0)));
#endif
  return ok;
}

bool TfrmBaseOpt::ReadRunTime(bool Periodic, Variant& RunTime) {
  // Gets the run time from the period page or from the system page and turns it into one date and
  // time value. RunTime is written only at the very end, so on failure it keeps the caller's
  // value. The early success for an hourly job leaves it untouched on purpose: GetEnvValues has
  // already put the present moment there.
  AnsiString ymd;
  if (Periodic) {
    // The period page's controls: its start date and time of day.
    auto* start = dynamic_cast<kq::TControl*>(FindComponent("meStartDate"));
    auto* hour = dynamic_cast<kq::TControl*>(FindComponent("sePeriodHour"));
    auto* minute = dynamic_cast<kq::TControl*>(FindComponent("sePeriodMin"));
    // The controls are looked up by name, so a form that lacks one of them gets a refusal and not
    // an access through a null pointer.
    if (!start || !hour || !minute) return false;
    // Has to come first, since the pattern read from the page is what CalcNextRunDate works with.
    // The date entered is only the start of the period; the job first runs on the day computed
    // from it, which is also kept in FFirstRunDate.
    BuildCyclePattern();
    FFirstRunDate = CalcNextRunDate(DateTextToYMD(start->Text()), FCyclePattern);
    ymd = FFirstRunDate;
    // The time of day is copied into the fields of the system page so that the code below reads
    // one set of fields for both cases. The period page has no seconds, hence the fixed "00".
    edHour->SetText(hour->Text());
    edMin->SetText(minute->Text());
    edSec->SetText("00");
    // An hourly job starts with the submission.
    if constexpr (kIsCurrentGeneration)
      if (FCyclePattern.IsArray() && FCyclePattern[0].AsInteger() == 3) return true;
  } else {
    ymd = DateTextToYMD(edDate->Text());
  }
  // Stops an empty date as well as text that DateTextToYMD could not convert and gave back as it
  // was. Whether month and day exist is left to the conversion below.
  if (ymd.size() != 8) return false;
  const char sep = kq::processFormatSettings().DateSeparator();
  kq::TDateTime date = 0;
  // The pieces are put together in the order year, month, day, so "20240315" becomes "2024/03/15"
  // with a slash as separator. This depends on GetEnvValues having set the short date format to
  // that order beforehand. A day such as 20240230 is refused here.
  if (!kq::TryStrToDate(ymd.substr(0, 4) + sep + ymd.substr(4, 2) + sep + ymd.substr(6, 2), date)) return false;
  int h = 0, m = 0, s = 0;
  kq::TDateTime time = 0;
  // Text that is not a whole number fails in ReadTimePart, and a value out of range, such as hour
  // 24, in TryEncodeTime. The limits of the spin fields are not relied on.
  if (!ReadTimePart(edHour, h) || !ReadTimePart(edMin, m) || !ReadTimePart(edSec, s) ||
      !kq::TryEncodeTime(h, m, s, 0, time))
    return false;
  // A TDateTime counts days, with the time of day as the fraction, so the two can simply be added:
  // 18:00 adds 0.75 to the date.
  RunTime = kq::VarFromDateTime(date + time);
  return true;
}

bool TfrmBaseOpt::RunServerJob(const AnsiString& JobNo, const AnsiString& ProgramCode, const AnsiString& ExtName,
                               const AnsiString& CompanyID, const AnsiString& UserID,
                               const AnsiString& ServerObjectName, const AnsiString& ProgramKind,
                               const AnsiString& DBName, const Variant& Values, int RunNumber,
                               const AnsiString& MainJobNo) {
  return TfrmBaseGene::RunServerJob(JobNo, ProgramCode, ExtName, CompanyID, UserID, ServerObjectName, ProgramKind,
                                    DBName, Values, RunNumber, MainJobNo);
}

// ---- condition schemes ------------------------------------------------------------------

void TfrmBaseOpt::btnInsertClick(kq::TObject* Sender) {
  TfrmBaseGene::btnInsertClick(Sender);
  // Element 0 of the answer is the scheme's name and element 2 a yes or no that is passed on to
  // SaveCondition. An empty name ends the method with nothing saved.
  const Variant answer = ShowSaveSchemeDialog(FDateFields, this, 4);
  const AnsiString name = kq::VarToStr(answer[0]);
  if (name.empty()) return;
  SaveCondition(FSchemeControls, name, answer[2].AsBoolean());
  // Loaded again after the save so that the list on the form includes the new scheme.
  LoadConditionList();
}

// ---- submission ---------------------------------------------------------------------------

void TfrmBaseOpt::btnOkClick(kq::TObject* Sender) {
  TfrmBaseGene::btnOkClick(Sender);
  // The checks inside have failed when this returns false, and the server is not contacted. The
  // form stays open with its input.
  if (!BuildJobParams()) return;
  // Automation passes strings as UTF-16, so the byte strings of the request are converted here,
  // read as code page 936. The result replaces FRequest itself; BuildJobParams has to build the
  // request afresh for each click, or text already converted would go through here again.
  FRequest = VarAnsiToWideCP(FRequest, 936);
  AnsiString job;
  try {
    // The server answers with the job number or with "ERROR". A call that throws is turned into
    // the same word, so both kinds of failure take the one path below.
    job = kq::VarToStr(kq::CallMethod(FAppServer, "Request", FRequest));
  } catch (const kq::Exception&) {
    job = "ERROR";
  }
  if (kq::SameText(job, "ERROR")) {
    // A server that cannot say why still gets its refusal shown.
    AnsiString reason;
    try {
      // Has its own try block because the connection that made the first call fail will probably
      // fail again here. The refusal is then reported with an empty reason.
      reason = kq::VarToStr(kq::CallMethod(FAppServer, "ErrorDescript"));
    } catch (const kq::Exception&) {
      reason.clear();
    }
    ReportMsgCode("E;000013", reason);
    // Leaves before the result fields are set and before Close, so the user can correct the input
    // and submit again.
    return;
  }
  // The job number travels as the last part of the message code. The sign before the number tells
  // an interactive run from one without a user.
  ReportMsgCode((FInteractive ? "I;000004;" : "I;-000004;") + job);
  // Code and value are set before Close, so whoever reads them once the form has closed finds the
  // job number. With "stay" chosen the form remains open for a further submission, which
  // overwrites both.
  FResultCode = 1;
  FResultValue = Variant(job);
  if (FCloseAfterOk) Close();
}

void TfrmBaseOpt::btnCancelClick(kq::TObject* Sender) {
  TfrmBaseGene::btnCancelClick(Sender);
  // Set after the base handler, so 2 stands for a cancelled form, against 1 for a submitted job.
  FResultCode = 2;
}

void TfrmBaseOpt::btnSpdClick(kq::TObject*) {
  // The lower left corner of btnOk, not of btnSpd, so the menu opens under the whole split button.
  // The menu expects screen coordinates, hence the conversion.
  const kq::TPoint corner = btnOk->ClientToScreen({0, btnOk->Height()});
  pmOKExit->Popup(corner.X, corner.Y);
}

void TfrmBaseOpt::miOKExitClick(kq::TObject*) {
  // The choice is more than a single action: picture and flag stay as set, and later clicks on
  // btnOk follow them. Both must be in place before Click, because btnOkClick runs inside that
  // call and reads FCloseAfterOk at its end.
  ShowOkGlyph(true);
  FCloseAfterOk = true;
  btnOk->Click();
}

void TfrmBaseOpt::miOKNoExitClick(kq::TObject*) {
  // Same sequence as miOKExitClick with the opposite choice; the form stays open after a
  // successful submission.
  ShowOkGlyph(false);
  FCloseAfterOk = false;
  btnOk->Click();
}

// ---- keys and machine ------------------------------------------------------------------------

void TfrmBaseOpt::DoF2Key(kq::Word KeyCode, kq::TWinControl* Control) {
  // The base handles its own lookups first and is called even without a control. After that only
  // the three date fields of this class are served; the two on the period page are recognised by
  // name, ignoring case.
  TfrmBaseGene::DoF2Key(KeyCode, Control);
  if (!Control) return;
  if (Control == edDate || kq::SameText(Control->Name(), "meStartDate") ||
      kq::SameText(Control->Name(), "meEndDate")) {
    // Nothing picked keeps what the field holds.
    const AnsiString picked = PickDate(Control->Text());
    if (!picked.empty()) Control->SetText(picked);
  }
}

AnsiString TfrmBaseOpt::GetLocalComputerName() const {
  // Callers can count on a name that is not empty, since a failed or empty query yields "Unknown".
  const AnsiString name = kq::GetComputerName();
  return name.empty() ? AnsiString("Unknown") : name;
}

} // namespace kqr
