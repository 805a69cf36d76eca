#pragma once
// The statements the journal form hands the host's "SimpleSQL" counter,
// byte for byte as it sends them (leading and trailing blanks belong to
// them), each with its column list. "$$" is left for the host to expand.
// Only the fiscal-year statement takes a value: the end date, bound as ?1
// (sent as [statement, columns, [end date], "N"]), never spliced in, since
// it is what the user typed.
namespace kqr::qopr52 {

// The current period's first and last day and its fiscal year's first day.
inline constexpr const char* kCurrentPeriodSql =
    "SELECT MH003,MH004,MG002 FROM $$ACTMG AS ACTMG INNER JOIN $$ACTMH AS ACTMH ON MG001=MH001 "
    "INNER JOIN $$CMSMA AS CMSMA ON MA019=MH001 AND MA015=MH002 ";
inline constexpr const char* kCurrentPeriodColumns = "MH003,MH004,MG002";

// The ledger's first period "YYYYMM" (sent with "" and "N" after the columns).
inline constexpr const char* kFirstPeriodSql = " Select MC023 from $$ACTMC ACTMC ";
inline constexpr const char* kFirstPeriodColumns = "MC023";

// The deepest level of the accounting items of kind 1 and of kind 2.
inline constexpr const char* kMaxLevel1Sql = "SELECT MAX(MF006) MF006 FROM $$ACTMF WHERE MF015 = '1'";
inline constexpr const char* kMaxLevel2Sql = "SELECT MAX(MF006) MF006 FROM $$ACTMF WHERE MF015 = '2'";
inline constexpr const char* kMaxLevelColumns = "MF006";

// The first day of the fiscal year whose period holds the end date (?1,
// "YYYYMMDD").
inline constexpr const char* kFiscalYearStartSql =
    "SELECT MG002 FROM $$ACTMH AS ACTMH INNER JOIN $$ACTMG AS ACTMG ON MH001=MG001 "
    "WHERE MH003<=?1 AND MH004>=?1";
inline constexpr const char* kFiscalYearStartColumns = "MG002";

} // namespace kqr::qopr52
