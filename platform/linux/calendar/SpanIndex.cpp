/*
 * Buckets spans by the bit length of their duration, keeps each bucket sorted by start, and
 * answers a range query with one binary search per bucket. Spans with no end are held apart and
 * checked one by one. The constructor drops spans that end before they start.
 */
#include "platform/linux/calendar/SpanIndex.h"

#include <algorithm>

namespace {

// The class of a length: the number of bits it takes.
int classOf(qint64 length) {
    // Counts significant bits, e.g. 0 → 0, 1 → 1, 5 (binary 101) → 3, 8 → 4, so class k holds
    // lengths from 2^(k-1) to 2^k − 1.
    int bits = 0;
    for (quint64 rest = quint64(length); rest != 0; rest >>= 1)
        ++bits;
    return bits;
}

} // namespace

SpanIndex::SpanIndex(const std::vector<Span>& spans) {
    for (const Span& span : spans) {
        // A span that ends before it starts meets nothing.
        if (span.high < span.low)
            continue;
        if (span.high == unbounded) {
            m_endless.push_back(span);
            continue;
        }
        const qint64 length = span.high - span.low;
        // m_classes grows as needed, so classes that hold no span stay empty and cost only a
        // vector entry.
        const auto at = std::size_t(classOf(length));
        if (m_classes.size() <= at)
            m_classes.resize(at + 1);
        m_classes[at].longest = std::max(m_classes[at].longest, length);
        m_classes[at].spans.push_back(span);
    }
    for (LengthClass& lengthClass : m_classes) {
        std::sort(lengthClass.spans.begin(), lengthClass.spans.end(),
                  [](const Span& a, const Span& b) { return a.low < b.low; });
    }
}

void SpanIndex::meeting(qint64 from, qint64 to, std::vector<int>& into) const {
    const std::size_t before = into.size();
    for (const LengthClass& lengthClass : m_classes) {
        // A span of the class that starts earlier than this has ended before `from`.
        const qint64 earliest = from - lengthClass.longest;
        auto it = std::lower_bound(lengthClass.spans.begin(), lengthClass.spans.end(), earliest,
                                   [](const Span& span, qint64 value) { return span.low < value; });
        // Starts are sorted, so the first start past to ends the class; the check on high drops
        // shorter spans that ended before from.
        for (; it != lengthClass.spans.end() && it->low <= to; ++it) {
            if (it->high >= from)
                into.push_back(it->index);
        }
    }
    for (const Span& span : m_endless) {
        if (span.low <= to)
            into.push_back(span.index);
    }
    // Only the indices appended by this call are sorted, which keeps what the caller had in into
    // as it was.
    std::sort(into.begin() + std::ptrdiff_t(before), into.end());
}
