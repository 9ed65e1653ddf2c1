/*
 * Opens whatever a COM number stands for at the moment of opening. open asks resolveCom for the
 * target, builds a SerialPort or SimulatedPort for it, and then forwards writes and reads to that
 * device. The device's last error is copied into m_error when an open or a write fails, or when
 * the device is found closed after a read.
 */
#include "culink/comport.h"
#include "culink/commapping.h"
#include "culink/serialport.h"
#include "culink/simulatedport.h"

#include <QSerialPort>

namespace zvt {

ComPort::~ComPort()
{
    close();
}

bool ComPort::open()
{
    if (isOpen()) {
        m_error = {QSerialPort::OpenError, QStringLiteral("COM%1: the port is already open").arg(m_com)};
        return false;
    }
    // isOpen can be false while m_device still exists, after the device closed itself; close drops
    // that stale device before a new one is built.
    close();
    const ComTarget target = resolveCom(m_com);
    switch (target.kind) {
    case ComTarget::Kind::None:
        m_error = {QSerialPort::DeviceNotFoundError, target.reason};
        return false;
    case ComTarget::Kind::Device:
        m_device = std::make_unique<SerialPort>(target.device);
        break;
    case ComTarget::Kind::Simulated:
        m_device = std::make_unique<SimulatedPort>(m_com, target.scenario);
        break;
    }
    m_device->setComNumber(m_com);
    if (!m_device->open()) {
        m_error = m_device->lastError();
        // A device that failed to open is not kept, so write then reports the port as not open.
        m_device.reset();
        return false;
    }
    m_error = {};
    return true;
}

void ComPort::close()
{
    if (m_device)
        m_device->close();
    m_device.reset();
}

bool ComPort::isOpen() const
{
    return m_device && m_device->isOpen();
}

bool ComPort::write(const QByteArray &bytes)
{
    if (!m_device) {
        m_error = {QSerialPort::NotOpenError, QStringLiteral("COM%1: the port is not open").arg(m_com)};
        return false;
    }
    if (!m_device->write(bytes)) {
        m_error = m_device->lastError();
        return false;
    }
    return true;
}

QByteArray ComPort::readAll()
{
    return awaitAnswer(0);
}

QByteArray ComPort::awaitAnswer(int waitMs)
{
    if (!m_device)
        return QByteArray();
    const QByteArray data = waitMs > 0 ? m_device->awaitAnswer(waitMs) : m_device->readAll();
    if (!m_device->isOpen())
        m_error = m_device->lastError();
    return data;
}
}
