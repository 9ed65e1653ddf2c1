#pragma once
#include <QByteArray>
#include <QString>

namespace zvt {
// One serial port object: set the COM number, open, close, ask whether it is
// open, write, and read everything received so far without waiting. The line
// settings are fixed (19200 baud, 8N1, no handshake). Real ports, the
// simulated CU and replayed traces all sit behind this interface.
class PortService {
public:
    struct Error {
        int number = 0;   // 0: no error
        QString text;
    };

    virtual ~PortService() = default;

    virtual void setComNumber(int com) = 0;
    virtual int comNumber() const = 0;
    // False when the port cannot be opened; lastError() says why.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // False when the port is closed or the write fails.
    virtual bool write(const QByteArray &bytes) = 0;
    // Everything received since the previous read; empty when nothing came.
    virtual QByteArray readAll() = 0;
    // The same, but waiting up to waitMs for a whole message ("$") when none
    // has come yet: the flush before a race waits for the CU's answers, the
    // race's own polls never wait. A port that plays back a recording, or
    // answers at once, needs no wait.
    virtual QByteArray awaitAnswer(int waitMs)
    {
        Q_UNUSED(waitMs);
        return readAll();
    }
    virtual Error lastError() const = 0;
};
}
