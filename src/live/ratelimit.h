#pragma once
#include <QHash>
#include <QString>

namespace zvt {

// Requests per address over time, as a bucket of tokens: each address may
// ask `burst` times at once and then `perSecond` times a second. The time is
// the caller's (ms on any steady clock), so it can be stepped in tests.
// Addresses that have not asked for a while are forgotten, so a flood from
// many addresses cannot make it grow without end.
class RateLimit {
public:
    RateLimit(double perSecond, int burst, int maxAddresses = 4096);

    // Whether the address may ask now (and takes a token if so).
    bool take(const QString &address, qint64 nowMs);
    // How long until the address may ask again, in whole seconds (at least 1).
    int retryAfterSeconds(const QString &address, qint64 nowMs) const;
    int addresses() const { return int(m_buckets.size()); }

private:
    struct Bucket {
        double tokens = 0;
        qint64 atMs = 0;
    };
    double tokensAt(const Bucket &b, qint64 nowMs) const;
    void forgetFull(qint64 nowMs);

    double m_perSecond;
    int m_burst;
    int m_maxAddresses;
    QHash<QString, Bucket> m_buckets;
};
}
