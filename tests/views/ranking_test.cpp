// Rankings of one level: order, competition ranks, the grade filter and the
// points rules, on the roster tables and statistics set directly.
#include "core/views/ranking.h"

#include "core/common/collation.h"
#include "core/results/statistics.h"
#include "listorder.h"
#include "qstringprint.h"
#include "schoolbuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using views::RankingChoice;

// The level whose statistics every test here fills in and ranks.
constexpr int kLevel = 4;
constexpr int kSchoolYear = 2026;

// Pupils 1..4 in roster order: 一郎 小3, 二郎 小4 (signed in), 三郎 中1, 四郎 小3.
void SetFourPupils() {
    // results::stats() is one shared object, so it is reset before each case sets its own figures;
    // otherwise figures from an earlier test would stay in the ranking.
    results::stats().Reset();
    // Entries are {pupil, name, grade}; grades 3 and 4 show as ③ and the signed-in ●, and grade 7
    // as Ⅰ.
    school::SetRosterTables(kSchoolYear, {{1, QStringLiteral("一郎"), 3},
                                          {2, QStringLiteral("二郎"), 4},
                                          {3, QStringLiteral("三郎"), 7},
                                          {4, QStringLiteral("四郎"), 3}});
}

struct Figures {
    // Cases that give only points leave the best time at kNoResult.
    int best = results::kNoResult;
    int today = 0;
    int total = 0;
};

struct RankingCase {
    const char* name;
    std::vector<Figures> figures;  // pupils 1..4
    RankingChoice choice;
    QStringList lines;  // in rank order
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const RankingCase& c, std::ostream* os) { *os << c.name; }

class Rankings : public ::testing::TestWithParam<RankingCase> {};

TEST_P(Rankings, ListLinesInRankOrder) {
    const RankingCase& c = GetParam();
    SetFourPupils();
    int pupil = 0;
    // figures[k] goes to pupil k + 1 at kLevel; pupils past the end of figures keep the reset
    // statistics.
    for (const Figures& f : c.figures) {
        auto& s = results::stats().At(kLevel, ++pupil);
        s.BestTime = f.best;
        s.TodayPoints = f.today;
        s.TotalPoints = f.total;
    }
    EXPECT_EQ(views::LevelRankingLines(kLevel, c.choice), c.lines);
}

RankingChoice Times(const char* filter = "全学年") { return {views::kTimes, 0, QString::fromUtf8(filter), 2}; }
RankingChoice Points(int period, const char* filter = "全学年") {
    return {views::kPoints, period, QString::fromUtf8(filter), 2};
}

// Worked ties: best times 40, 25, 20, 25 give 三郎 rank 1, then 二郎 and 四郎 both rank 2, and 一郎 rank
// 4. A failed best (99998) still gets a rank and shows *失敗*, while no record (99999) shows -- and
// ------ and comes after everyone. Under a grade filter the kept pupils show their ranks from the
// unfiltered ranking: 四郎 3 and 一郎 4. In today's points (period 2), the pupil with 0 today is
// dropped even with 500 all-time points.
INSTANTIATE_TEST_SUITE_P(
    Level, Rankings,
    ::testing::Values(
        RankingCase{"TieAtTheBestTimeSharesTheRankAndTheNextSkips",
                    {{40}, {25}, {20}, {25}},
                    Times(),
                    {"1Ⅰ三郎　　　    20 　", "2●二郎　　　    25 ●", "2③四郎　　　    25 　",
                     "4③一郎　　　    40 　"}},
        RankingCase{"FailedAndNoRecordComeLast",
                    {{99999}, {99998}, {30}, {99999}},
                    Times(),
                    {"1Ⅰ三郎　　　    30 　", "2●二郎　　　*失敗* ●", "--③一郎　　　------ 　",
                     "--③四郎　　　------ 　"}},
        RankingCase{"FilteredOutPupilsKeepTheirRankPositions",
                    {{40}, {25}, {20}, {30}},
                    Times("小３"),
                    {"3③四郎　　　    30 　", "4③一郎　　　    40 　"}},
        RankingCase{"ValueKindZeroIsTimes",
                    {{40}, {25}, {20}, {30}},
                    {0, 0, QStringLiteral("中学生全体"), 2},
                    {"1Ⅰ三郎　　　    20 　"}},
        RankingCase{"AllTimePointsThenTodayPointsOrderEqualOnes",
                    {{.today = 3, .total = 50}, {.today = 7, .total = 50}, {.today = 9, .total = 60}, {}},
                    Points(1),
                    {"1Ⅰ三郎　　　  9/   60", "2●二郎　　　  7/   50", "2③一郎　　　  3/   50",
                     "4③四郎　　　  0/    0"}},
        RankingCase{"PointsPeriodZeroIsAllTime",
                    {{.today = 3, .total = 50}, {.today = 7, .total = 40}, {}, {}},
                    Points(0, "小３"),
                    {"1③一郎　　　  3/   50", "3③四郎　　　  0/    0"}},
        RankingCase{"TodaysRankingLeavesOutPupilsWithoutPointsToday",
                    {{.today = 0, .total = 500}, {.today = 7, .total = 50}, {.today = 7, .total = 60}, {.today = 2}},
                    Points(2),
                    {"1Ⅰ三郎　　　  7/   60", "1●二郎　　　  7/   50", "3③四郎　　　  2/    0"}},
        // All-time points of a thousand and more do not spill into today's.
        RankingCase{"TodaysPointsDecideWhateverTheAllTimePoints",
                    {{.today = 5, .total = 3000}, {.today = 7, .total = 0}, {}, {}},
                    Points(2),
                    {"1●二郎　　　  7/    0", "2③一郎　　　  5/ 3000"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A level list finds its lines' order from the ranks and writes only what it
// shows: each line, the order and the widest line are those of the lines
// written whole. 260 pupils: ranks past 100 show cut ("05" for 105, "5" for
// 5), ties, failed bests and pupils without a record.
class LevelListOrder : public ::testing::TestWithParam<RankingChoice> {};

TEST_P(LevelListOrder, IsTheOrderOfTheLinesWrittenWhole) {
    // Only four names for 260 pupils, one of them with a full-width space, so many lines tie on
    // the name.
    const QString names[] = {QStringLiteral("さとう"), QStringLiteral("いとう"), QStringLiteral("あべ"),
                             QStringLiteral("すずき　はなこ")};
    std::vector<school::PupilInGrade> pupils;
    // Grades 1 + p % 9 cover 1 to 9, so every grade mark and the grade filters all get pupils.
    for (int p = 1; p <= 260; ++p) pupils.push_back({p, names[p % 4], 1 + p % 9});
    results::stats().Reset();
    school::SetRosterTables(kSchoolYear, pupils);
    for (int p = 1; p <= 260; ++p) {
        auto& s = results::stats().At(kLevel, p);
        // 11 is tested before 13, so p = 143 (11 × 13) counts as no record, not as a failure;
        // other times fall in 20..56.
        s.BestTime = p % 11 == 0 ? 99999 : p % 13 == 0 ? 99998 : 20 + p % 37;
        s.TodayPoints = p % 3;
        s.TotalPoints = p % 50;
    }
    const RankingChoice& choice = GetParam();
    const std::vector<views::RankLine> written = views::RankingLines(kLevel, choice);
    const std::vector<views::RankedPupil> listed = views::ListedPupils(views::RankPupils(kLevel, choice));
    // Asserted first, because the loop indexes both vectors by the same k.
    ASSERT_EQ(listed.size(), written.size());
    QStringList lines;
    for (std::size_t k = 0; k < listed.size(); ++k) {
        // Each listed pupil written on its own must match the line that RankingLines wrote at the
        // same place.
        lines << views::RankingLine(listed[k], choice);
        EXPECT_EQ(lines.back(), written[k].Text) << k;
        EXPECT_EQ(listed[k].Pupil, written[k].Pupil) << k;
    }

    // The order leaves runs of lines unordered; sorting each run by its text must give exactly the
    // fully sorted lines.
    const common::PartialOrder order = views::RankingListOrder(listed, choice);
    ASSERT_EQ(order.Lines.size(), listed.size());
    QStringList expected = lines;
    common::SortAscending(expected);
    EXPECT_EQ(testing_support::InPartialOrder(lines, order), expected);

    // Gives each character a width of 1 + code % 7, so line widths differ even at equal length.
    testing_support::UnevenAdvances advance;
    EXPECT_EQ(views::WidestRankingLine(listed, choice, advance), testing_support::WidestByMeasure(lines, advance));
}

INSTANTIATE_TEST_SUITE_P(Level, LevelListOrder,
                         ::testing::Values(Times(), Points(views::kTotalPointsFirst),
                                           Points(views::kTodayPointsFirst), Times("小学生全体")),
                         [](const auto& info) {
                             // Two of the choices are Times and differ only in the filter, so the
                             // index keeps the test names unique.
                             return std::string(info.param.ValueKind == views::kTimes ? "Times" : "Points") +
                                    std::to_string(info.index);
                         });

// Pupil p gets 10000 - p, so pupil 2500 is fastest with 7500 and pupil 1 slowest with 9999.
TEST(RankingSize, EveryListedPupilIsRankedAndRank123ReadsAs23) {
    std::vector<school::PupilInGrade> pupils;
    for (int p = 1; p <= 2500; ++p) pupils.push_back({p, QStringLiteral("生徒"), 1 + p % 9});
    results::stats().Reset();
    school::SetRosterTables(kSchoolYear, pupils);
    // The later a pupil stands in the roster, the faster.
    for (int p = 1; p <= 2500; ++p) results::stats().At(kLevel, p).BestTime = 10000 - p;
    const QStringList lines = views::LevelRankingLines(kLevel, {views::kTimes, 0, QStringLiteral("全学年"), 0});
    ASSERT_EQ(lines.size(), 2500);
    // Index 122 is rank 123, which is pupil 2501 - 123 = 2378 with time 10000 - 2378 = 7622; the
    // rank shows only as its last two digits.
    EXPECT_TRUE(lines[122].startsWith(QStringLiteral("23"))) << lines[122].toStdString();
    EXPECT_TRUE(lines[122].contains(QStringLiteral("  7622 "))) << lines[122].toStdString();
    // Rank 2500 shows as 00.
    EXPECT_TRUE(lines[2499].startsWith(QStringLiteral("00"))) << lines[2499].toStdString();
    const auto ranked = views::RankPupils(kLevel, {views::kTimes, 0, QStringLiteral("全学年"), 0});
    EXPECT_EQ(ranked.front().Pupil, 2500);
    EXPECT_EQ(ranked.back().Pupil, 1);
    // RankPupils keeps the full rank; only the written line cuts it.
    EXPECT_EQ(ranked.back().Rank, 2500);
}

}  // namespace
