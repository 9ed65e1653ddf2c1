#pragma once
// A scripted race port and the CU message texts the tests feed through it.
#include "culink/cumessage.h"
#include "culink/portservice.h"

#include <QByteArray>
#include <QList>
#include <array>

namespace zvttest {

class FakeCuPort : public zvt::PortService {
public:
    QList<QByteArray> reads;   // each readAll() takes the next; empty when none
    QList<QByteArray> writes;
    bool failOpen = false;
    bool failWrite = false;
    int opens = 0;

    void setComNumber(int com) override { m_com = com; }
    int comNumber() const override { return m_com; }
    bool open() override
    {
        ++opens;
        if (failOpen)
            return false;
        m_open = true;
        return true;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    bool write(const QByteArray &bytes) override
    {
        if (!m_open || failWrite)
            return false;
        writes.append(bytes);
        return true;
    }
    QByteArray readAll() override { return reads.isEmpty() ? QByteArray() : reads.takeFirst(); }
    Error lastError() const override { return failOpen ? Error{8002, QStringLiteral("no such port")} : Error{}; }

private:
    int m_com = 0;
    bool m_open = false;
};

// A 13-character lap message of a car with a CU timer value.
inline QByteArray lapMessage(int car, qint32 timerMs)
{
    return zvt::cu::encodeLap(car, timerMs);
}

// A 17-character status message: six fuel levels and the start light state.
inline QByteArray statusMessage(std::array<int, 6> fuel = {15, 15, 15, 15, 15, 15}, int light = 0)
{
    return zvt::cu::encodeStatus({fuel[0], fuel[1], fuel[2], fuel[3], fuel[4], fuel[5], 0, 0}, light);
}
}
