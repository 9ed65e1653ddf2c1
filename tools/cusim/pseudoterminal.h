#pragma once
#include <QByteArray>
#include <QString>
#include <csignal>

// The device side of a simulated serial line: the simulator holds one end,
// the program opens the other by its path as if it were a serial device.
class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // Creates a raw (no echo, no line editing) pseudo-terminal.
    bool open(QString *error);
    void close();
    // The path the program opens, e.g. /dev/pts/5.
    QString devicePath() const { return m_path; }

    // Waits up to timeoutMs for bytes from the program; returns them (empty
    // on time-out or when interrupted by a signal).
    QByteArray read(int timeoutMs);
    bool write(const QByteArray &bytes);

private:
    int m_master = -1;
    int m_slave = -1; // kept open so the line stays up while the program reopens it
    QString m_path;
};

// Publishes the device under a fixed name (a symbolic link), replacing an
// older link of that name; removeLink removes it only while it still points
// at target (a newer simulator may have taken the name over).
bool publishLink(const QString &target, const QString &link, QString *error);
void removeLink(const QString &target, const QString &link);

// SIGINT, SIGTERM and SIGHUP set the flag and interrupt a waiting read.
void installStopSignals(volatile std::sig_atomic_t *flag);
