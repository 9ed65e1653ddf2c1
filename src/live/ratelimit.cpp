/*
 * Keeps a token bucket for each address. take finds or makes the bucket, refills it by the time
 * passed (up to burst) and spends one token. retryAfterSeconds works out the wait until one token
 * is back. forgetFull makes room when the table is at its cap.
 */
#include "live/ratelimit.h"

#include <cmath>

namespace zvt {

// Both are raised to at least 1, so a new bucket always holds a token and the table can hold an
// address.
RateLimit::RateLimit(double perSecond, int burst, int maxAddresses)
    : m_perSecond(perSecond), m_burst(qMax(1, burst)), m_maxAddresses(qMax(1, maxAddresses))
{
}

double RateLimit::tokensAt(const Bucket &b, qint64 nowMs) const
{
    // With perSecond 2, 0.5 tokens and 300 ms later, this gives 0.5 + 0.6 = 1.1. A clock stepped
    // back refills nothing.
    const double refilled = b.tokens + double(qMax<qint64>(0, nowMs - b.atMs)) * m_perSecond / 1000.0;
    return qMin(double(m_burst), refilled);
}

bool RateLimit::take(const QString &address, qint64 nowMs)
{
    auto it = m_buckets.find(address);
    if (it == m_buckets.end()) {
        if (m_buckets.size() >= m_maxAddresses)
            forgetFull(nowMs);
        if (m_buckets.size() >= m_maxAddresses)
            return false; // every known address is still asking: a newcomer waits
        it = m_buckets.insert(address, Bucket{double(m_burst), nowMs});
    }
    const double tokens = tokensAt(*it, nowMs);
    it->atMs = qMax(it->atMs, nowMs); // time never runs back for a bucket
    if (tokens < 1.0) {
        // A refusal still keeps the refill, so time already waited counts.
        it->tokens = tokens;
        return false;
    }
    it->tokens = tokens - 1.0;
    return true;
}

int RateLimit::retryAfterSeconds(const QString &address, qint64 nowMs) const
{
    const auto it = m_buckets.constFind(address);
    if (it == m_buckets.cend() || m_perSecond <= 0)
        return 1;
    const double missing = 1.0 - tokensAt(*it, nowMs);
    // With 0.25 tokens and perSecond 0.5, the missing 0.75 takes 1.5 seconds, which rounds up to
    // 2.
    return qMax(1, int(std::ceil(missing / m_perSecond)));
}

void RateLimit::forgetFull(qint64 nowMs)
{
    // A full bucket is as good as none: the address starts afresh either way.
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
        if (tokensAt(*it, nowMs) >= m_burst)
            it = m_buckets.erase(it);
        else
            ++it;
    }
}
}
