/*
 * Builds the fixed-layout text lines of the ranking lists and the run listings, and measures how
 * wide they are without building them. Each layout is written once by a template
 * (WriteRankingTimeLine, WriteRankingPointsLine, WriteRunLine) whose output is either a QString or
 * a common::WidthSum. The public functions instantiate that template one way or the other, so a
 * line's text and its measured width come from the same steps. PupilLookOf and MarkOf supply the
 * name and mark fields. RunWhen writes the HH:MM or MM/DD field once, and RunLine can then take it
 * ready-made.
 */
#include "core/views/listlines.h"

#include "core/common/dates.h"
#include "core/common/strings.h"
#include "core/menus/roster.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <type_traits>

namespace views {
namespace {

const QString kFailedBest = QStringLiteral("*失敗*");
const QString kNoRecordRank = QStringLiteral("--");
const QString kNoRecordTime = QStringLiteral("------");
const QString kSeconds = QStringLiteral("秒");
// Two ideographic spaces, "×" and one ASCII space.
const QString kNoTime = QStringLiteral("　　× ");

// Right(pad & value, n), appended.
template <class Out>
void AppendNumber(Out& line, long long value, qsizetype padCount, qsizetype n) {
    common::DecimalBuffer digits;
    common::AppendRightPadded(line, common::DecimalDigits(value, digits), padCount, n);
}

template <class Out>
void AppendRank(Out& line, int rank, RankColumn column) {
    // Graph pads with three blanks and keeps the last three characters, so rank 7 gives "  7".
    // List pads with nothing and keeps the last two, so 123 gives "23".
    if (column == RankColumn::Graph) AppendNumber(line, rank, 3, 3);
    else AppendNumber(line, rank, 0, 2);
}

QString NoRecordRank(RankColumn column) { return column == RankColumn::Graph ? QStringLiteral("---") : kNoRecordRank; }

template <class Out>
void AppendEndMark(Out& line, bool current) {
    if (current) line += QStringView(kCurrentMark);
    else line += common::kIdeographicSpace;
}

bool IsBlank(QChar c) { return c == u' ' || c == common::kIdeographicSpace; }

// The name field: the name without trailing (rankings) or leading and
// trailing (runs) blanks, `pad` ideographic spaces after it, cut to 5
// characters.
template <class Out>
void AppendFiveCharacters(Out& line, QStringView name, bool trimLeading, int pad) {
    // The name is first trimmed to [begin, end). Then up to five characters of it are taken, and
    // ideographic spaces fill the field to min(5, trimmed length + pad).
    qsizetype begin = 0, end = name.size();
    while (end > 0 && IsBlank(name[end - 1])) --end;
    if (trimLeading)
        while (begin < end && IsBlank(name[begin])) ++begin;
    const qsizetype taken = std::min<qsizetype>(end - begin, 5);
    line += name.mid(begin, taken);
    // With pad 6, as in rankings, min(5, length + 6) is always 5, so the field is always five
    // characters and the columns after it line up. With pad 4, as in runs, "山" gives one character
    // plus four spaces, and an empty name gives four spaces only.
    for (qsizetype k = taken; k < std::min<qsizetype>(5, (end - begin) + pad); ++k) line += common::kIdeographicSpace;
}

void AppendTwoDigits(QString& line, int value) {
    // Only the last two digits are written, so 123 would give "23". Hour, minute, month and day
    // all stay below 100.
    line += QChar(u'0' + value / 10 % 10);
    line += QChar(u'0' + value % 10);
}

// "00" & time of day, last 8 characters, first 5: the hour always in two digits.
void AppendHourMinute(QString& line, double time) {
    const QTime t = common::TimeFromValue(time);
    if (!t.isValid()) {
        line += common::TimeFromValue(time).toString(QStringLiteral("HH:mm"));
        return;
    }
    AppendTwoDigits(line, t.hour());
    line += u':';
    AppendTwoDigits(line, t.minute());
}

// The last five characters of the date written as YYYY/MM/DD.
void AppendMonthDay(QString& line, double date) {
    const QDate d = common::DateFromValue(date);
    if (!d.isValid()) {
        line += common::Right(common::DateText(d), 5);
        return;
    }
    AppendTwoDigits(line, d.month());
    line += u'/';
    AppendTwoDigits(line, d.day());
}

}  // namespace

PupilLook PupilLookOf(int pupil) {
    // Pupil 0 is inside the range and is looked up like any other number.
    if (pupil < 0 || pupil > menus::kMaxPupilNumber) return {};
    const menus::Roster& r = menus::roster();
    const QString& name = r.PupilName[size_t(pupil)];
    const int birthYear = r.PupilBirthYear[size_t(pupil)];
    // A number the roster does not hold has neither name nor birth year.
    if (name.isEmpty() && birthYear == 0) return {};
    return {name, menus::GradeNumber(birthYear)};
}

QString MarkOf(int pupil, int grade, int currentPupil) {
    // Pupil 0 never gets "●", even when currentPupil is 0, so a record that names no pupil is
    // shown with its grade mark instead.
    if (pupil == currentPupil && pupil != 0) return kCurrentMark;
    return menus::GradeMark(grade);
}

namespace {

template <class Out>
void WriteRankingTimeLine(Out& line, int rank, QStringView mark, QStringView name, std::int32_t bestTime,
                          bool current, RankColumn column) {
    // For a pupil without a record the rank argument is not written: dashes stand in its place.
    if (bestTime == 99999) {
        line += QStringView(NoRecordRank(column));
        line += mark;
        AppendFiveCharacters(line, name, false, 6);
        line += QStringView(kNoRecordTime);
    } else {
        AppendRank(line, rank, column);
        line += mark;
        AppendFiveCharacters(line, name, false, 6);
        // The failed mark takes the place of the time field. It is not padded to six like a time.
        if (bestTime == 99998) line += QStringView(kFailedBest);
        else AppendNumber(line, bestTime, 4, 6);
    }
    line += QChar(u' ');
    AppendEndMark(line, current);
}

template <class Out>
void WriteRankingPointsLine(Out& line, int rank, QStringView mark, QStringView name, long long todayPoints,
                            long long totalPoints, RankColumn column) {
    AppendRank(line, rank, column);
    line += mark;
    AppendFiveCharacters(line, name, false, 6);
    // Today's points are right-aligned in 3 characters and the total in 5, with "/" between them.
    AppendNumber(line, todayPoints, 4, 3);
    line += QChar(u'/');
    AppendNumber(line, totalPoints, 4, 5);
}

}  // namespace

QString RankingTimeLine(int rank, const QString& mark, const QString& name, std::int32_t bestTime,
                        bool current, RankColumn column) {
    QString line;
    line.reserve(20);
    WriteRankingTimeLine(line, rank, mark, name, bestTime, current, column);
    return line;
}

QString RankingPointsLine(int rank, const QString& mark, const QString& name, long long todayPoints,
                          long long totalPoints, RankColumn column) {
    QString line;
    line.reserve(20);
    WriteRankingPointsLine(line, rank, mark, name, todayPoints, totalPoints, column);
    return line;
}

long long RankingTimeLineWidth(int rank, const QString& mark, const QString& name, std::int32_t bestTime,
                               bool current, common::CharAdvances& advance) {
    common::WidthSum width{advance};
    // Widths are always measured with the level lists' rank column, since only those lists are
    // measured here.
    WriteRankingTimeLine(width, rank, mark, name, bestTime, current, RankColumn::List);
    return width.Width;
}

long long RankingPointsLineWidth(int rank, const QString& mark, const QString& name, long long todayPoints,
                                 long long totalPoints, common::CharAdvances& advance) {
    common::WidthSum width{advance};
    WriteRankingPointsLine(width, rank, mark, name, todayPoints, totalPoints, RankColumn::List);
    return width.Width;
}

bool RunWhenNumbers(RunLayout layout, double date, double time, int& first, int& second) {
    if (layout == RunLayout::TodayTimes) {
        const QTime t = common::TimeFromValue(time);
        // On an invalid time or date the function returns false and leaves first and second as
        // they were.
        if (!t.isValid()) return false;
        first = t.hour();
        second = t.minute();
        return true;
    }
    const QDate d = common::DateFromValue(date);
    if (!d.isValid()) return false;
    first = d.month();
    second = d.day();
    return true;
}

QString RunWhen(RunLayout layout, double date, double time) {
    QString when;
    when.reserve(5);
    if (layout == RunLayout::TodayTimes) AppendHourMinute(when, time);
    else AppendMonthDay(when, date);
    return when;
}

namespace {

// One run's line, into a text or a measure of its width.
template <class Out>
void WriteRunLine(Out& line, RunLayout layout, std::int32_t result, QStringView when, QStringView mark,
                  QStringView name, int points) {
    // A run without a time gets no result or points field. The mark is written both before and
    // after the name in every layout.
    if (result >= kNoTimeFrom) {
        line += QStringView(kNoTime);
        line += when;
        line += mark;
        AppendFiveCharacters(line, name, true, 4);
        line += mark;
        return;
    }
    // result & "秒", written beside its digits rather than as a text of its own.
    common::DecimalBuffer digits;
    const QStringView resultDigits = common::DecimalDigits(result, digits);
    // The array holds DecimalBuffer's digits plus one unit for "秒". For example, 123 becomes
    // "123秒", which Right(…, 5) writes as " 123秒".
    char16_t withSeconds[std::extent_v<common::DecimalBuffer> + 1];
    std::copy(resultDigits.utf16(), resultDigits.utf16() + resultDigits.size(), withSeconds);
    withSeconds[resultDigits.size()] = kSeconds.front().unicode();
    // resultText views the local array withSeconds, not digits, so digits can be reused below for
    // the points. The view is valid only until this function returns.
    const QStringView resultText(withSeconds, resultDigits.size() + 1);
    if (layout == RunLayout::AllPoints) AppendNumber(line, points, 6, 5);
    else common::AppendRightPadded(line, resultText, 6, 5);
    line += QChar(u' ');
    line += when;
    line += mark;
    AppendFiveCharacters(line, name, true, 4);
    line += mark;
    // AllPoints puts the padded points first and the result with "秒" last. The time layouts put
    // the result first and the unpadded points last.
    if (layout == RunLayout::AllPoints) line += resultText;
    else line += common::DecimalDigits(points, digits);
}

}  // namespace

QString RunLine(RunLayout layout, std::int32_t result, QStringView when, const QString& mark, const QString& name,
                int points) {
    QString line;
    line.reserve(26);
    WriteRunLine(line, layout, result, when, mark, name, points);
    return line;
}

long long RunLineWidth(RunLayout layout, std::int32_t result, QStringView when, const QString& mark,
                       const QString& name, int points, common::CharAdvances& advance) {
    common::WidthSum width{advance};
    WriteRunLine(width, layout, result, when, mark, name, points);
    return width.Width;
}

QString RunLine(RunLayout layout, std::int32_t result, double date, double time, const QString& mark,
                const QString& name, int points) {
    // This overload writes the when field anew for every line. Listings of many runs over a few
    // days call the QStringView overload instead and share each day's field.
    return RunLine(layout, result, RunWhen(layout, date, time), mark, name, points);
}

}  // namespace views
