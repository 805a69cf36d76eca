// kqqt_html_shot REPORT.html PICTURE.png: renders a generated HTML report
// with Qt's rich-text engine (offscreen) and saves it as a picture, for
// scripts/report-screenshot.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: kqqt_html_shot REPORT.html PICTURE.png\n", stderr);
    return 1;
  }
  // Has to be set before the QGuiApplication is constructed, which picks its platform plugin from
  // it.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "kqqt_html_shot: cannot read %s\n", argv[1]);
    return 1;
  }
  QTextDocument document;
  document.setHtml(QString::fromUtf8(file.readAll()));
  // The width must be fixed before size() is asked, as the height follows from the line breaks.
  // The 16 added below leave a margin of 8 on each side: a 900 by 1200 layout gives a 916 by 1216
  // picture.
  document.setTextWidth(900);
  const QSize size = document.size().toSize() + QSize(16, 16);
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.translate(8, 8);
  document.drawContents(&painter);
  // Ends the painting before the image is saved.
  painter.end();
  if (!picture.save(QString::fromLocal8Bit(argv[2]))) {
    std::fprintf(stderr, "kqqt_html_shot: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
