#pragma once
#include "culink/portservice.h"

#include <QSerialPort>

namespace zvt {

// A real serial device behind the port interface: 19200 baud, 8N1, no
// handshake, a receive buffer of 1024 bytes and at most 512 bytes waiting to
// be sent. Reads and writes never wait: the program polls by timer and does
// not need the event loop to move bytes.
//
// When the device goes away (a USB adapter pulled, a pseudo-terminal's
// other end closed) the port closes itself at the first read or resource
// error, so callers see a closed port and a later open finds the device
// again once it is back.
class SerialPort : public PortService {
public:
    explicit SerialPort(const QString &device);
    ~SerialPort() override;

    void setComNumber(int com) override { m_com = com; }
    int comNumber() const override { return m_com; }
    bool open() override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    QByteArray awaitAnswer(int waitMs) override;
    Error lastError() const override { return m_error; }

    QString device() const { return m_device; }

    // Error signals of all serial ports since the program started, the
    // expected ones left out (a wait that found nothing, modem lines that a
    // pseudo-terminal does not have). Tests watch it for error floods.
    static int errorSignals();

private:
    void onError(QSerialPort::SerialPortError e);
    void closeBroken();
    void setError(int number, const QString &text);

    QString m_device;
    int m_com = 0;
    QSerialPort m_port;
    Error m_error;
    bool m_broken = false;
    bool m_inWait = false;
};
}
