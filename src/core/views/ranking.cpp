#include "core/views/ranking.h"

#include "core/common/mergesort.h"
#include "core/menus/roster.h"
#include "core/results/statistics.h"
#include "core/views/listlines.h"

#include <QVector>

#include <algorithm>

namespace views {
namespace {

// Sorting on ~value orders descending and, unlike a negation, never overflows.
std::int32_t Descending(std::int32_t value) { return ~value; }

}  // namespace

std::vector<RankedPupil> RankPupils(int level, const RankingChoice& choice) {
    const menus::Roster& r = menus::roster();
    const results::Statistics& st = results::stats();
    const int n = r.ShownPupilCount;
    std::vector<RankedPupil> ranked;
    if (level < 1 || level >= results::kLevelSlots) return ranked;

    const bool points = choice.ValueKind == kPoints;
    const bool todayFirst = choice.PointsPeriod == kTodayPointsFirst;
    auto statsOf = [&](int pupil) -> const results::PupilLevelStats& { return st.At(level, pupil); };
    // The value that decides the rank.
    auto primary = [&](int pupil) -> std::int32_t {
        const auto& s = statsOf(pupil);
        if (!points) return s.BestTime;
        return Descending(todayFirst ? s.TodayPoints : s.TotalPoints);
    };

    QVector<int> pupils(n);
    QVector<std::int64_t> keys(n);
    for (int k = 0; k < n; ++k) pupils[k] = r.ShownPupils[size_t(k + 1)];
    // In points mode the first points decide and the other points order
    // equal ones: both in one key, the first in the upper half, the other
    // (made non-negative) in the lower, so neither spills into the other.
    for (int k = 0; k < n; ++k) {
        keys[k] = std::int64_t(primary(pupils[k])) * (std::int64_t(1) << 32);
        if (points) {
            const auto& s = statsOf(pupils[k]);
            keys[k] += std::int64_t(Descending(todayFirst ? s.TotalPoints : s.TodayPoints)) + (std::int64_t(1) << 31);
        }
    }
    common::StableMergeSort(keys, pupils);

    ranked.resize(size_t(n));
    for (int k = 0; k < n; ++k) {
        RankedPupil& p = ranked[size_t(k)];
        p.Pupil = pupils[k];
        // Equal first values share a rank, whatever the other points.
        p.Rank = (k > 0 && keys[k] >> 32 == keys[k - 1] >> 32) ? ranked[size_t(k - 1)].Rank : k + 1;
        const results::PupilLevelStats& s = statsOf(p.Pupil);
        p.BestTime = s.BestTime;
        p.TodayPoints = s.TodayPoints;
        p.TotalPoints = s.TotalPoints;
        const bool today = !points || !todayFirst || s.TodayPoints != 0;
        p.Look = PupilLookOf(p.Pupil);
        p.Listed = today && menus::PassesGradeFilter(choice.GradeFilter, p.Look.Grade);
    }
    return ranked;
}

namespace {

// The mark before a ranked pupil's name, and whether the pupil is signed in.
struct MarkedPupil {
    QString Mark;
    bool Current = false;
};

MarkedPupil MarkOf(const RankedPupil& p, const RankingChoice& choice) {
    const bool current = p.Pupil == choice.CurrentPupil;
    return {current ? kCurrentMark : views::MarkOf(p.Pupil, p.Look.Grade, choice.CurrentPupil), current};
}

}  // namespace

QString RankingLine(const RankedPupil& p, const RankingChoice& choice, RankColumn column) {
    const MarkedPupil m = MarkOf(p, choice);
    return choice.ValueKind == kPoints
               ? RankingPointsLine(p.Rank, m.Mark, p.Look.Name, p.TodayPoints, p.TotalPoints, column)
               : RankingTimeLine(p.Rank, m.Mark, p.Look.Name, p.BestTime, m.Current, column);
}

std::vector<RankLine> RankingLines(const std::vector<RankedPupil>& ranked, const RankingChoice& choice,
                                   RankColumn column) {
    std::vector<RankLine> lines;
    lines.reserve(ranked.size());
    for (const RankedPupil& p : ranked)
        if (p.Listed) lines.push_back({RankingLine(p, choice, column), p.Pupil});
    return lines;
}

std::vector<RankedPupil> ListedPupils(std::vector<RankedPupil> ranked) {
    std::erase_if(ranked, [](const RankedPupil& p) { return !p.Listed; });
    return ranked;
}

qsizetype WidestRankingLine(const std::vector<RankedPupil>& listed, const RankingChoice& choice,
                            common::CharAdvances& advance) {
    long long best = -1;
    qsizetype widest = -1;
    for (std::size_t k = 0; k < listed.size(); ++k) {
        const RankedPupil& p = listed[k];
        const MarkedPupil m = MarkOf(p, choice);
        const long long width =
            choice.ValueKind == kPoints
                ? RankingPointsLineWidth(p.Rank, m.Mark, p.Look.Name, p.TodayPoints, p.TotalPoints, advance)
                : RankingTimeLineWidth(p.Rank, m.Mark, p.Look.Name, p.BestTime, m.Current, advance);
        if (width > best) {
            best = width;
            widest = qsizetype(k);
        }
    }
    return widest;
}

common::PartialOrder RankingListOrder(const std::vector<RankedPupil>& listed, const RankingChoice& choice) {
    // A level list writes a rank as its last two digits ("23" for 123), so
    // the number a line starts with is the rank modulo 100; a pupil without a
    // record gets "--", which follows every number.
    constexpr int kShownRanks = 100;
    std::vector<std::vector<qsizetype>> byShownRank(kShownRanks);
    std::vector<qsizetype> noRecord;
    for (std::size_t k = 0; k < listed.size(); ++k) {
        const RankedPupil& p = listed[k];
        if (choice.ValueKind != kPoints && p.BestTime == 99999) noRecord.push_back(qsizetype(k));
        else byShownRank[std::size_t(p.Rank % kShownRanks)].push_back(qsizetype(k));
    }
    // Lines of one shown rank keep their order, as the list's own sort keeps
    // lines its numbers leave equal, and are sorted by their text when shown.
    common::PartialOrder order;
    order.Lines.reserve(listed.size());
    for (const std::vector<qsizetype>& rank : byShownRank) {
        const auto from = qsizetype(order.Lines.size());
        order.Lines.insert(order.Lines.end(), rank.begin(), rank.end());
        if (rank.size() > 1) order.Unordered.emplace_back(from, qsizetype(order.Lines.size()));
    }
    const auto from = qsizetype(order.Lines.size());
    order.Lines.insert(order.Lines.end(), noRecord.begin(), noRecord.end());
    if (noRecord.size() > 1) order.Unordered.emplace_back(from, qsizetype(order.Lines.size()));
    return order;
}

std::vector<RankLine> RankingLines(int level, const RankingChoice& choice, RankColumn column) {
    return RankingLines(RankPupils(level, choice), choice, column);
}

QStringList LevelRankingLines(int level, const RankingChoice& choice) {
    QStringList texts;
    for (RankLine& line : RankingLines(level, choice)) texts << std::move(line.Text);
    return texts;
}

}  // namespace views
