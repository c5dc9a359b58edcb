#include "core/views/runlistings.h"

#include "core/common/dates.h"
#include "core/menus/roster.h"
#include "core/results/criteria.h"
#include "core/results/resultsfile.h"
#include "core/views/listlines.h"

#include <algorithm>
#include <limits>

namespace views {
namespace {

// How many records pass between two progress reports.
constexpr int kProgressStep = 250;

}  // namespace

// What a listing read: the records, and by level the records it lists with
// what their lines show of the roster and the criteria as they were then.
struct RunListing::Listed {
    struct Run {
        std::int32_t At = 0;  // in Scan.Records
        std::int32_t Points = 0;
        std::int32_t Look = 0;  // in Looks
    };
    RecordScan Scan;
    // Each pupil's look once (a pupil has many runs); the first is no look.
    std::vector<PupilLook> Looks = std::vector<PupilLook>(1);
    RunLayout Layout = RunLayout::TodayTimes;
    int CurrentPupil = 0;
    std::vector<std::vector<Run>> ByLevel;
};

RunLayout RunListing::Layout() const { return listed_ ? listed_->Layout : RunLayout::TodayTimes; }

int RunListing::Levels() const { return listed_ ? int(listed_->ByLevel.size()) : 0; }

qsizetype RunListing::CountOf(int level) const {
    if (level < 0 || level >= Levels()) return 0;
    return qsizetype(listed_->ByLevel[size_t(level)].size());
}

// Calls f(k, record, when, mark, look, points) for each line k of a level, in
// file order, with the HH:MM or MM/DD it shows: records come day by day, and
// each day's is written once.
template <class F>
void RunListing::ForEachLine(int level, F&& f) const {
    if (level < 0 || level >= Levels()) return;
    const Listed& l = *listed_;
    const std::vector<Listed::Run>& runs = l.ByLevel[size_t(level)];
    double whenDay = std::numeric_limits<double>::quiet_NaN();
    QString when;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const Listed::Run& run = runs[k];
        const results::LogEntry& e = l.Scan.Records[size_t(run.At)];
        const PupilLook& look = l.Looks[size_t(run.Look)];
        if (l.Layout == RunLayout::TodayTimes || !(e.RecordDate == whenDay)) {
            whenDay = e.RecordDate;
            when = RunWhen(l.Layout, e.RecordDate, e.RecordTime);
        }
        f(qsizetype(k), e, when, MarkOf(e.PupilNumber, look.Grade, l.CurrentPupil), look, int(run.Points));
    }
}

QStringList RunListing::LinesOf(int level) const {
    QStringList lines;
    lines.reserve(CountOf(level));
    const RunLayout layout = Layout();
    ForEachLine(level, [&](qsizetype, const results::LogEntry& e, const QString& when, const QString& mark,
                           const PupilLook& look, int points) {
        lines << RunLine(layout, e.Result, when, mark, look.Name, points);
    });
    return lines;
}

QString RunListing::LineOf(int level, qsizetype k) const {
    if (k < 0 || k >= CountOf(level)) return {};
    const Listed& l = *listed_;
    const Listed::Run& run = l.ByLevel[size_t(level)][size_t(k)];
    const results::LogEntry& e = l.Scan.Records[size_t(run.At)];
    const PupilLook& look = l.Looks[size_t(run.Look)];
    return RunLine(l.Layout, e.Result, RunWhen(l.Layout, e.RecordDate, e.RecordTime),
                   MarkOf(e.PupilNumber, look.Grade, l.CurrentPupil), look.Name, run.Points);
}

qsizetype RunListing::WidestOf(int level, common::CharAdvances& advance) const {
    long long best = -1;
    qsizetype widest = -1;
    const RunLayout layout = Layout();
    ForEachLine(level, [&](qsizetype k, const results::LogEntry& e, const QString& when, const QString& mark,
                           const PupilLook& look, int points) {
        const long long width = RunLineWidth(layout, e.Result, when, mark, look.Name, points, advance);
        if (width > best) {
            best = width;
            widest = k;
        }
    });
    return widest;
}

common::PartialOrder RunListing::OrderOf(int level) const {
    common::PartialOrder order;
    if (level < 0 || level >= Levels()) return order;
    const Listed& l = *listed_;
    const std::vector<Listed::Run>& runs = l.ByLevel[size_t(level)];
    // A timed line starts with its time (points) right-aligned in 4 (5)
    // characters, then after the same text its two-digit HH:MM or MM/DD: the
    // three numbers the list's order reads first. A figure too long for its
    // field is shown cut, and then the text decides.
    const bool points = l.Layout == RunLayout::AllPoints;
    const long long mostShown = points ? 99999 : 9999;
    std::vector<std::pair<std::uint64_t, qsizetype>> timed;
    timed.reserve(runs.size());
    std::vector<qsizetype> untimed;
    // The date (the time of day for today's runs) whose numbers were read
    // last: records come day by day.
    double lastWhen = std::numeric_limits<double>::quiet_NaN();
    int first = 0, second = 0;
    bool whenShown = false;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const results::LogEntry& e = l.Scan.Records[size_t(runs[k].At)];
        if (e.Result >= kNoTimeFrom) {
            untimed.push_back(qsizetype(k));
            continue;
        }
        const long long figure = points ? runs[k].Points : e.Result;
        const double when = l.Layout == RunLayout::TodayTimes ? e.RecordTime : e.RecordDate;
        if (!(when == lastWhen)) {
            lastWhen = when;
            whenShown = RunWhenNumbers(l.Layout, e.RecordDate, e.RecordTime, first, second);
        }
        if (figure < 0 || figure > mostShown || !whenShown) return common::SortedOrderAsFarAsNumbers(LinesOf(level));
        timed.emplace_back(std::uint64_t(figure) * 10000 + std::uint64_t(first) * 100 + std::uint64_t(second),
                           qsizetype(k));
    }
    // Equal figures keep file order, as the list's own sort keeps it.
    std::sort(timed.begin(), timed.end());
    order.Lines.reserve(runs.size());
    for (std::size_t from = 0, to = 0; from < timed.size(); from = to) {
        for (to = from + 1; to < timed.size() && timed[to].first == timed[from].first;) ++to;
        if (to - from > 1) order.Unordered.emplace_back(qsizetype(from), qsizetype(to));
        for (std::size_t k = from; k < to; ++k) order.Lines.push_back(timed[k].second);
    }
    // "　　×": blanks the order passes over, then a mark that every digit
    // precedes.
    if (untimed.size() > 1) order.Unordered.emplace_back(qsizetype(timed.size()), qsizetype(runs.size()));
    order.Lines.insert(order.Lines.end(), untimed.begin(), untimed.end());
    return order;
}

template <typename Take>
RunListing ListRuns(const RunListingChoice& choice, int lastRecords, RunLayout layout, Take&& take,
                    const ListingProgress& progress, const QString& path) {
    auto listed = std::make_shared<RunListing::Listed>();
    const int levelCount = std::clamp(choice.LevelCount, 0, results::kLevelSlots - 1);
    listed->ByLevel.resize(size_t(levelCount) + 1);
    listed->Layout = layout;
    listed->CurrentPupil = choice.CurrentPupil;
    listed->Scan = ReadLastRecords(lastRecords, path);
    const RecordScan& scan = listed->Scan;
    RunListing listing;
    listing.RecordCount = scan.RecordCount;
    listing.Error = scan.Error;

    std::vector<std::int32_t> lookOf(menus::kMaxPupilNumber + 1, -1);  // in listed->Looks, by pupil
    long long number = scan.FirstRecord;
    for (std::size_t at = 0; at < scan.Records.size(); ++at) {
        const results::LogEntry& e = scan.Records[at];
        if (progress && (number - scan.FirstRecord) % kProgressStep == 0) progress(number, scan.RecordCount);
        ++number;
        // Records no run can have written are left out as the statistics
        // leave them out, and so are levels without a column.
        if (results::ImpossibleRecord(e) || e.Level < 1 || e.Level > levelCount) continue;
        if (!take(e)) continue;
        // Pupil number 0 names no pupil, nor does a number outside the
        // roster's range: no look at all.
        std::int32_t look = 0;
        if (e.PupilNumber > 0 && e.PupilNumber <= menus::kMaxPupilNumber) {
            std::int32_t& known = lookOf[size_t(e.PupilNumber)];
            if (known < 0) {
                known = std::int32_t(listed->Looks.size());
                listed->Looks.push_back(PupilLookOf(e.PupilNumber));
            }
            look = known;
        }
        if (!menus::PassesGradeFilter(choice.GradeFilter, listed->Looks[size_t(look)].Grade)) continue;
        listed->ByLevel[size_t(e.Level)].push_back(
            {std::int32_t(at), std::int32_t(results::BasePoints(e.Result, e.Level)), look});
    }
    if (progress) progress(scan.FirstRecord + qint64(scan.Records.size()) - 1, scan.RecordCount);
    listing.listed_ = std::move(listed);
    return listing;
}

int WeekdayOf(const QDate& date) { return date.dayOfWeek() % 7 + 1; }

int DaysBack(int listPeriod, int weekday) {
    switch (listPeriod) {
    case kThisWeek: return weekday == 1 ? 7 : weekday - 1;
    case kSinceLastWeek: return weekday == 1 ? 14 : weekday - 1 + 7;
    case kOneYear: return 365;
    case kEverything: return 3650;
    case kOneMonth:
    default: return 30;
    }
}

bool InsideListPeriod(double recordDate, double now, int daysBack) { return recordDate > now - daysBack; }

RecordScan ReadLastRecords(int count, const QString& path) {
    RecordScan scan;
    results::CommittedRead read;
    common::IoFailure failure;
    if (!results::ReadCommittedResults(path, results::RecordRange::NewestRecords(std::max(0, count)), read,
                                       failure)) {
        scan.Error = failure.Error;
        return scan;
    }
    // Record numbers are 64-bit: a file of more than 32767 records is read
    // from its newest records like any other.
    scan.RecordCount = read.FileBytes / results::kRecordSize;
    scan.FirstRecord = read.FirstRecord;
    const long long records = read.Bytes.size() / results::kRecordSize;
    scan.Records.reserve(size_t(records));
    for (long long k = 0; k < records; ++k)
        scan.Records.push_back(results::DecodeEntry(read.Bytes.data() + k * results::kRecordSize));
    return scan;
}

QString ReadFailureMessage(const QString& path, int error) {
    return results::ReadErrorMessage(path.isEmpty() ? results::ResultsFilePath() : path, error);
}

RunListing TodayRuns(const RunListingChoice& choice, const ListingProgress& progress, const QString& path) {
    const double today = common::DateValue(choice.Now.date());
    return ListRuns(choice, kTodayRunsRecords, RunLayout::TodayTimes,
                    [today](const results::LogEntry& e) { return e.RecordDate == today; }, progress, path);
}

RunListing AllRuns(const RunListingChoice& choice, int daysBack, const ListingProgress& progress,
                   const QString& path) {
    const double now = common::DateTimeValue(choice.Now);
    const RunLayout layout = choice.ValueKind == kPoints ? RunLayout::AllPoints : RunLayout::AllTimes;
    return ListRuns(choice, kAllRunsRecords, layout,
                    [now, daysBack](const results::LogEntry& e) {
                        return InsideListPeriod(e.RecordDate, now, daysBack);
                    },
                    progress, path);
}

}  // namespace views
