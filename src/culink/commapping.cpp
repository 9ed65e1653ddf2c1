/*
 * Decides what each COM number from 1 to 16 talks to. resolveCom reads ZVT_COM<n> first: "none"
 * switches it off with a reason, "sim" or "sim:<scenario>" picks the simulator, and any other text
 * is taken as the device path. With nothing set, Windows gets COM<n> and other systems the n-th
 * serial port in the order orderSerialDevices gives; with ZVT_TRYIT=1 an unset COM1 goes to the
 * simulator. comIsSimulated and anyComSimulated give the same simulator answer from the
 * environment alone.
 */
#include "culink/commapping.h"

#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>

namespace zvt {
namespace {
int deviceGroup(const QString &name)
{
    // Group 0 holds USB serial adapters, 1 ttyACM or usbmodem devices and 2 every other name; the
    // sort puts lower groups first.
    if (name.startsWith(QLatin1String("ttyUSB")) || name.contains(QLatin1String("usbserial")))
        return 0;
    if (name.startsWith(QLatin1String("ttyACM")) || name.contains(QLatin1String("usbmodem")))
        return 1;
    return 2;
}

// A name split into its stem and trailing number ("ttyUSB10" -> "ttyUSB", 10);
// the number is -1 when there is none.
QPair<QString, qint64> stemAndNumber(const QString &name)
{
    // The lazy stem leaves every trailing digit to the number, and 18 digits always fit a qint64:
    // "COM3" gives ("COM", 3).
    static const QRegularExpression re(QStringLiteral("^(.*?)(\\d{1,18})$"));
    const auto m = re.match(name);
    if (!m.hasMatch())
        return {name, -1};
    return {m.captured(1), m.captured(2).toLongLong()};
}

QString systemDevice(int com)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM") + QString::number(com);
#else
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &p : ports)
        names.append(p.portName());
    const QStringList ordered = orderSerialDevices(names);
    // A number past the end of the ordered list gives an empty path, which resolveCom reports as
    // no such device.
    if (com < 1 || com > ordered.size())
        return QString();
    for (const QSerialPortInfo &p : ports)
        if (p.portName() == ordered.at(com - 1))
            return p.systemLocation();
    return QString();
#endif
}
}

QStringList orderSerialDevices(const QStringList &names)
{
    QStringList out = names;
    out.removeDuplicates();
    std::stable_sort(out.begin(), out.end(), [](const QString &a, const QString &b) {
        const int ga = deviceGroup(a), gb = deviceGroup(b);
        if (ga != gb)
            return ga < gb;
        const auto ka = stemAndNumber(a), kb = stemAndNumber(b);
        // Numbers compare as numbers, so ttyUSB2 comes before ttyUSB10; a name without a number
        // (-1) comes before the same stem with one.
        if (ka != kb)
            return ka < kb;
        // Names such as ttyS01 and ttyS1 give the same pair and fall back to plain string order.
        return a < b;
    });
    return out;
}

bool tryItMode()
{
    return qEnvironmentVariable("ZVT_TRYIT") == QLatin1String("1");
}

ComTarget resolveCom(int com)
{
    ComTarget t;
    if (com < 1 || com > 16) {
        t.reason = QStringLiteral("COM%1 is not a COM number from 1 to 16").arg(com);
        return t;
    }
    const QByteArray var = "ZVT_COM" + QByteArray::number(com);
    QString setting = qEnvironmentVariable(var.constData()).trimmed();
    // Only COM1 defaults to the simulator in try-it mode.
    if (setting.isEmpty() && com == 1 && tryItMode())
        setting = QStringLiteral("sim");
    if (setting == QLatin1String("none")) {
        t.reason = QStringLiteral("COM%1 is switched off (%2=none)").arg(com).arg(QString::fromLatin1(var));
        return t;
    }
    if (setting == QLatin1String("sim") || setting.startsWith(QLatin1String("sim:"))) {
        t.kind = ComTarget::Kind::Simulated;
        // "sim" leaves the scenario empty; "sim:abc" gives "abc".
        t.scenario = setting.mid(4);
        return t;
    }
    if (!setting.isEmpty()) {
        t.kind = ComTarget::Kind::Device;
        t.device = setting;
        return t;
    }
    const QString device = systemDevice(com);
    if (device.isEmpty()) {
        t.reason = QStringLiteral("COM%1: no such serial device").arg(com);
        return t;
    }
    t.kind = ComTarget::Kind::Device;
    t.device = device;
    return t;
}

bool comIsSimulated(int com)
{
    // Only the environment can point a COM number at the simulator, so the
    // system's device list need not be read.
    if (com < 1 || com > 16)
        return false;
    const QByteArray var = "ZVT_COM" + QByteArray::number(com);
    const QString setting = qEnvironmentVariable(var.constData()).trimmed();
    if (setting.isEmpty())
        return com == 1 && tryItMode();
    return setting == QLatin1String("sim") || setting.startsWith(QLatin1String("sim:"));
}

bool anyComSimulated()
{
    for (int com = 1; com <= 16; ++com)
        if (comIsSimulated(com))
            return true;
    return false;
}
}
