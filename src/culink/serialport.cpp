#include "culink/serialport.h"

#include <QElapsedTimer>

namespace zvt {
namespace {
int g_errorSignals = 0;
const qint64 kReceiveBuffer = 1024;
const qint64 kTransmitBuffer = 512;
}

int SerialPort::errorSignals()
{
    return g_errorSignals;
}

SerialPort::SerialPort(const QString &device) : m_device(device)
{
    m_port.setPortName(device);
    m_port.setBaudRate(QSerialPort::Baud19200);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_port.setReadBufferSize(kReceiveBuffer);
    QObject::connect(&m_port, &QSerialPort::errorOccurred, &m_port,
                     [this](QSerialPort::SerialPortError e) { onError(e); });
}

SerialPort::~SerialPort()
{
    QObject::disconnect(&m_port, &QSerialPort::errorOccurred, nullptr, nullptr);
    m_port.close();
}

void SerialPort::setError(int number, const QString &text)
{
    m_error.number = number;
    m_error.text = text;
}

void SerialPort::onError(QSerialPort::SerialPortError e)
{
    // A wait that found nothing reports a time-out, and a pseudo-terminal
    // has no modem lines: both are expected.
    if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError
        || e == QSerialPort::UnsupportedOperationError)
        return;
    ++g_errorSignals;
    if (e != QSerialPort::ReadError && e != QSerialPort::ResourceError)
        return;
    // The device is gone. Left open, the port would report the same error
    // many thousand times a second; closed, it stays quiet until reopened.
    if (!m_broken) {
        m_broken = true;
        setError(e, m_device + QStringLiteral(": ") + m_port.errorString());
    }
    if (!m_inWait)
        closeBroken();
}

void SerialPort::closeBroken()
{
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
    m_broken = false;
}

bool SerialPort::open()
{
    if (m_port.isOpen()) {
        if (!m_broken) {
            setError(QSerialPort::OpenError, m_device + QStringLiteral(": the port is already open"));
            return false;
        }
        closeBroken();
    }
    if (!m_port.open(QIODevice::ReadWrite)) {
        setError(m_port.error(), m_device + QStringLiteral(": ") + m_port.errorString());
        m_port.clearError();
        return false;
    }
    // Many USB-serial adapters send nothing until DTR is up. A
    // pseudo-terminal refuses both calls; that is fine.
    m_port.setDataTerminalReady(true);
    m_port.setRequestToSend(true);
    m_port.clearError();
    m_error = {};
    return true;
}

void SerialPort::close()
{
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
    m_broken = false;
}

bool SerialPort::isOpen() const
{
    return m_port.isOpen() && !m_broken;
}

bool SerialPort::write(const QByteArray &bytes)
{
    if (!isOpen()) {
        if (m_broken)
            closeBroken();
        setError(QSerialPort::NotOpenError, m_device + QStringLiteral(": the port is not open"));
        return false;
    }
    if (m_port.bytesToWrite() + bytes.size() > kTransmitBuffer) {
        setError(QSerialPort::WriteError, m_device + QStringLiteral(": the transmit buffer is full"));
        return false;
    }
    m_inWait = true;
    const qint64 written = m_port.write(bytes);
    // Hand the bytes to the device now; the program does not wait for the
    // event loop between a poll and its read.
    if (written == bytes.size())
        m_port.flush();
    m_inWait = false;
    if (m_broken) {
        closeBroken();
        return false;
    }
    if (written != bytes.size()) {
        setError(m_port.error(), m_device + QStringLiteral(": ") + m_port.errorString());
        m_port.clearError();
        return false;
    }
    return true;
}

QByteArray SerialPort::readAll()
{
    if (!m_port.isOpen())
        return QByteArray();
    if (!m_broken) {
        // Fetch what the device has without waiting (at most the 1024
        // bytes of the receive buffer).
        m_inWait = true;
        for (int i = 0; i < 4 && !m_broken && m_port.waitForReadyRead(0); ++i) {
        }
        m_inWait = false;
    }
    const QByteArray data = m_port.readAll();
    if (m_broken)
        closeBroken();
    return data;
}

QByteArray SerialPort::awaitAnswer(int waitMs)
{
    QByteArray data = readAll();
    QElapsedTimer waited;
    waited.start();
    while (!data.contains('$') && isOpen()) {
        const qint64 left = waitMs - waited.elapsed();
        if (left <= 0)
            break;
        m_inWait = true;
        m_port.waitForReadyRead(int(left));
        m_inWait = false;
        data += readAll();
    }
    return data;
}
}
