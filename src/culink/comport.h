#pragma once
#include "culink/portservice.h"

#include <memory>

namespace zvt {

// The program's port object: it holds a COM number and, at each open, finds
// what that number stands for (commapping.h) - a serial device or the
// simulated CU - so a device that came back under its name is found again.
class ComPort : public PortService {
public:
    ComPort() = default;
    ~ComPort() override;

    void setComNumber(int com) override { m_com = com; }
    int comNumber() const override { return m_com; }
    bool open() override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    QByteArray awaitAnswer(int waitMs) override;
    Error lastError() const override { return m_error; }

private:
    int m_com = 1;
    std::unique_ptr<PortService> m_device;
    Error m_error;
};
}
