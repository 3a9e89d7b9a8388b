#pragma once

#include <QtGlobal>

#include <limits>
#include <vector>

// Which of many spans may meet a range, found without looking at the others. Each span runs from
// its earliest start to its latest end (milliseconds since the epoch, `unbounded` for one that
// never ends). The spans are kept in classes of length (up to 1 ms, 2 ms, 4 ms, …), each sorted
// by start: a range meets in a class only spans that start at most that class's longest before
// it, found by a binary search, so a calendar of years answers a week from the spans near it.
// Spans that never end, a series without end, are looked at one by one.
class SpanIndex {
public:
    static constexpr qint64 unbounded = std::numeric_limits<qint64>::max();

    struct Span {
        qint64 low = 0;
        qint64 high = 0;
        // What the caller numbers the span by (its position in a list).
        int index = 0;
    };

    SpanIndex() = default;
    explicit SpanIndex(const std::vector<Span>& spans);

    // The indices of the spans with low <= to and high >= from, in ascending order, appended.
    void meeting(qint64 from, qint64 to, std::vector<int>& into) const;

private:
    struct LengthClass {
        qint64 longest = 0;
        // By low.
        std::vector<Span> spans;
    };
    std::vector<LengthClass> m_classes;
    std::vector<Span> m_endless;
};
