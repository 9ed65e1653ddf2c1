#pragma once
// A real web server on 127.0.0.1 for the download tests (Python's
// http.server in a temporary folder), and Ed25519 signing for update files.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <sodium.h>

namespace zvttest {

// A port nobody listens on: connections to it are refused at once.
inline quint16 refusedPort()
{
    // Port 0 lets the system pick a free port. Once the listener is closed the port is free but
    // not reserved, which is why HttpServer::start tries up to three times.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

class HttpServer {
public:
    HttpServer() = default;
    // The destructor kills the server so that no Python process outlives the fixture.
    ~HttpServer() { stop(); }

    // Starts the server; false (with the reason in error) when it cannot.
    bool start()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty() || !m_dir.isValid()) {
            error = QStringLiteral("python3 or a temporary folder is missing");
            return false;
        }
        // Each attempt takes a new port. A process that fails to start within 5 s moves on to the
        // next attempt, and so does one that does not accept a connection within 10 s or that
        // exits before then.
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_port = refusedPort();
            m_proc.setProgram(python);
            m_proc.setArguments({QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(m_port),
                                 QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                 QStringLiteral("--directory"), m_dir.path()});
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // With unbuffered output, each log line reaches stderr as the request is served, so
            // requests() can see it.
            env.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
            m_proc.setProcessEnvironment(env);
            m_proc.start();
            if (!m_proc.waitForStarted(5000))
                continue;
            QElapsedTimer t;
            t.start();
            // The server is polled with 200 ms connection attempts and 50 ms pauses. The loop
            // stops early if the process exits, for example when the port is already taken.
            while (t.elapsed() < 10000 && m_proc.state() == QProcess::Running) {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, m_port);
                if (probe.waitForConnected(200)) {
                    probe.disconnectFromHost();
                    return true;
                }
                QThread::msleep(50);
            }
            stop();
        }
        // Only the stderr of the last attempt is kept in the error message.
        error = QStringLiteral("the web server did not start: ") + QString::fromLocal8Bit(m_proc.readAllStandardError());
        return false;
    }

    void stop()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.kill();
            m_proc.waitForFinished(3000);
        }
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    quint16 port() const { return m_port; }

    // Puts a file on the server, e.g. put("ringlauf/downloads/zvt.ver", "1.3.1").
    void put(const QString &relative, const QByteArray &data)
    {
        // The parent folders are created first. If the file cannot be opened, nothing is written
        // and put() returns without telling.
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(data);
    }
    void remove(const QString &relative) { QFile::remove(m_dir.filePath(relative)); }
    // Empties the served folder and forgets the log (between tests).
    void clear()
    {
        QDir root(m_dir.path());
        for (const QString &e : root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            QFileInfo fi(root.filePath(e));
            if (fi.isDir())
                QDir(fi.filePath()).removeRecursively();
            else
                QFile::remove(fi.filePath());
        }
        // The pending log output is read first and then dropped, so that lines from an earlier
        // test cannot show up in the next test's requests().
        requests();
        m_log.clear();
    }

    // The paths requested so far, from the server's log.
    QStringList requests()
    {
        // Reads whatever has arrived within 100 ms and appends it to m_log, so the list grows
        // across calls until clear() runs. A log line with "GET /a/b HTTP/1.0" yields "/a/b". Only
        // GET requests are counted.
        m_proc.waitForReadyRead(100);
        m_log += QString::fromLocal8Bit(m_proc.readAllStandardError());
        QStringList out;
        static const QRegularExpression re(QStringLiteral("\"GET (\\S+) HTTP"));
        auto it = re.globalMatch(m_log);
        while (it.hasNext())
            out.append(it.next().captured(1));
        return out;
    }

    QString error;

private:
    // The served folder is removed with its contents when the fixture is destroyed.
    QTemporaryDir m_dir;
    QProcess m_proc;
    quint16 m_port = 0;
    QString m_log;
};

// An Ed25519 key pair made for one test.
struct SigningKey {
    SigningKey()
    {
        // If sodium_init fails, both keys stay empty.
        if (sodium_init() < 0)
            return;
        publicKey.resize(crypto_sign_PUBLICKEYBYTES);
        secretKey.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                            reinterpret_cast<unsigned char *>(secretKey.data()));
    }
    QByteArray sign(const QByteArray &data) const
    {
        // The detached signature is crypto_sign_BYTES (64) long and is returned apart from the
        // data.
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(data.constData()),
                             static_cast<unsigned long long>(data.size()),
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return sig;
    }
    // The 32-byte public key becomes 64 hexadecimal characters.
    QString publicHex() const { return QString::fromLatin1(publicKey.toHex()); }
    QByteArray publicKey;
    QByteArray secretKey;
};
}
