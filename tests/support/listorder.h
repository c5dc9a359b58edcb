#pragma once
// What a sorted list shows of lines given with an order found without their
// text: the order completed as the list completes it, and the widest line.

#include "core/common/collation.h"
#include "core/common/strings.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace testing_support {

// The lines in `order`, each of its unordered runs sorted by the runs' own
// text, as the list sorts a run when it shows one of its rows.
inline QStringList InPartialOrder(const QStringList& lines, common::PartialOrder order) {
    for (const auto& [from, to] : order.Unordered) {
        QStringList run;
        for (qsizetype k = from; k < to; ++k) run << lines[order.Lines[std::size_t(k)]];
        std::vector<qsizetype> placed;
        for (qsizetype k : common::SortedOrder(run)) placed.push_back(order.Lines[std::size_t(from + k)]);
        std::copy(placed.begin(), placed.end(), order.Lines.begin() + from);
    }
    QStringList inOrder;
    for (qsizetype k : order.Lines) inOrder << lines[k];
    return inOrder;
}

// Advances that differ from character to character, so that the widest of a
// few lines is one line.
class UnevenAdvances final : public common::CharAdvances {
protected:
    int Measure(QChar c) const override { return 1 + c.unicode() % 7; }
};

// The first of the widest lines, measured whole.
inline qsizetype WidestByMeasure(const QStringList& lines, common::CharAdvances& advance) {
    qsizetype widest = -1;
    long long most = -1;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        common::WidthSum width{advance};
        width += lines[k];
        if (width.Width > most) {
            most = width.Width;
            widest = k;
        }
    }
    return widest;
}

}  // namespace testing_support
