#pragma once
// Serial devices on COM numbers, and port objects that reach them: the
// search sees whatever device sits at the COM number it opens.
#include "culink/portservice.h"
#include "shell/holders.h"

#include <QMap>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace zvttest {

struct FakeDevice {
    QByteArray answer;            // sent for each poll
    zvt::PortService::Error openError; // number != 0: open fails
    bool failWrite = false;
    int holder = 0;               // id of the port that has it open
};

class FakeComBus {
public:
    QMap<int, FakeDevice> devices;
    QVector<int> opened;          // COM numbers opened, in order
    std::function<void(int com)> onOpen; // called at every open attempt
};

class FakeComPort : public zvt::PortService {
public:
    FakeComPort(FakeComBus *bus, int id) : m_bus(bus), m_id(id) {}
    ~FakeComPort() override { close(); }

    void setComNumber(int com) override { m_com = com; }
    int comNumber() const override { return m_com; }
    bool open() override
    {
        if (m_bus->onOpen)
            m_bus->onOpen(m_com);
        auto it = m_bus->devices.find(m_com);
        if (m_open || it == m_bus->devices.end()) {
            m_error = {1, QStringLiteral("no such port")};
            return false;
        }
        if (it->openError.number != 0) {
            m_error = it->openError;
            return false;
        }
        if (it->holder != 0) {
            m_error = {2, QStringLiteral("port in use")};
            return false;
        }
        it->holder = m_id;
        m_open = true;
        m_bus->opened.append(m_com);
        return true;
    }
    void close() override
    {
        if (!m_open)
            return;
        m_open = false;
        m_pending.clear();
        auto it = m_bus->devices.find(m_com);
        if (it != m_bus->devices.end() && it->holder == m_id)
            it->holder = 0;
    }
    bool isOpen() const override { return m_open; }
    bool write(const QByteArray &bytes) override
    {
        if (!m_open || m_bus->devices.value(m_com).failWrite) {
            m_error = {7, QStringLiteral("write failed")};
            return false;
        }
        if (bytes == QByteArray("\x22\x3F"))
            m_pending += m_bus->devices.value(m_com).answer;
        return true;
    }
    QByteArray readAll() override
    {
        const QByteArray out = m_pending;
        m_pending.clear();
        return out;
    }
    Error lastError() const override { return m_error; }

private:
    FakeComBus *m_bus;
    int m_id;
    int m_com = 0;
    bool m_open = false;
    QByteArray m_pending;
    Error m_error;
};

// Nine fake ports on one bus, put on configform() as MSComm1 and MSComm 1..8.
class FakePorts {
public:
    FakePorts()
    {
        for (int i = 0; i <= 8; ++i)
            m_owned.push_back(std::make_unique<FakeComPort>(&bus, i + 1));
        search = m_owned[0].get();
        zvt::configform().MSComm1 = search;
        for (int i = 1; i <= 8; ++i) {
            race[i] = m_owned[i].get();
            zvt::configform().MSComm[i] = race[i];
        }
    }
    ~FakePorts()
    {
        zvt::configform().MSComm1 = nullptr;
        for (int i = 1; i <= 8; ++i)
            zvt::configform().MSComm[i] = nullptr;
    }
    FakeComBus bus;
    FakeComPort *search;
    FakeComPort *race[9] = {};
private:
    std::vector<std::unique_ptr<FakeComPort>> m_owned;
};
}
