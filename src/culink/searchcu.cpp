/*
 * Searches COM1 to COM16 for CUs and lap counters through the search port and records the results
 * in configform(). Race ports are closed first, and which of them were open is noted. Each COM
 * number is opened, sent the poll, read after 100 ms and classified from its answer; found devices
 * fill status slots 1..8 in order and append their COM numbers to portlist. Afterwards each race
 * port that was open is reopened on the COM number of the device with its index, and the rest are
 * closed.
 */
#include "culink/searchcu.h"
#include "culink/cumessage.h"
#include "culink/ports.h"
#include "shell/clock.h"
#include "shell/holders.h"
#include "shell/sound.h"

#include <QCoreApplication>

namespace zvt {
namespace {
const int kSlots = 8;
const int kHighestCom = 16;

// "RZ" makes the slot a lap counter and any other type a control unit; the caption reads, for
// example, "PORT 03  CU". Because calls come in count order after the empty entry at index 0,
// portlist index count holds this COM number.
void reportDevice(int count, int com, const QString &type)
{
    ConfigForm &cf = configform();
    CuSlot &slot = cf.cuslots[count];
    slot.kind = type == QLatin1String("RZ") ? CuSlot::Kind::LapCounter : CuSlot::Kind::ControlUnit;
    slot.cust.caption = QStringLiteral("PORT ") + QStringLiteral("%1").arg(com, 2, 10, QLatin1Char('0'))
        + QStringLiteral("  ") + type;
    cf.portlist.append(QString::number(com));
    slot.cul1Visible = true;
    slot.cudpVisible = true;
    slot.custVisible = true;
    // Only while the CU setup screen is active: it is told, a click plays, and pending events run
    // so the find shows at once.
    if (tempform().cusetupactive.caption == QLatin1String("JA")) {
        if (searchHooks().deviceFound)
            searchHooks().deviceFound(count);
        playsound(QStringLiteral("click_a1.wav"), 101);
        QCoreApplication::processEvents();
    }
}
}

SearchHooks &searchHooks()
{
    static SearchHooks hooks;
    return hooks;
}

QString searchErrorLine(int com, const PortService::Error &error)
{
    // The number is written with a sign place: a blank before a positive one.
    const QString number = error.number < 0 ? QString::number(error.number)
                                             : QStringLiteral(" ") + QString::number(error.number);
    return QStringLiteral("PORT ") + QString::number(com) + QStringLiteral("  ") + number
        + QStringLiteral("  ") + error.text + QStringLiteral("    ") + QStringLiteral("PORT ")
        + QStringLiteral(" ") + QString::number(com);
}

void searchcu()
{
    ensurePorts();
    ConfigForm &cf = configform();
    cf.comlist.clear();
    cf.portlist.clear();
    // The empty first entry puts device n's COM number at index n, where the reopening at the end
    // reads it.
    cf.portlist.append(QString());

    bool wasOpen[kSlots + 1] = {};
    for (int j = 1; j <= kSlots; ++j) {
        CuSlot &slot = cf.cuslots[j];
        slot.cul1Visible = false;
        slot.cudpVisible = false;
        slot.custVisible = false;
        slot.cust.caption = QStringLiteral("?");
        slot.kind = CuSlot::Kind::None;
        PortService *race = cf.MSComm[j];
        wasOpen[j] = race && race->isOpen();
        if (wasOpen[j])
            race->close();
        // Each slot reads N/A until reportDevice gives it a device caption.
        slot.cust.caption = QStringLiteral("N/A");
    }

    PortService *search = cf.MSComm1;
    int count = 0;
    for (int k = 1; k <= kHighestCom; ++k) {
        if (tempform().searchShowsProgress && searchHooks().showProgress)
            searchHooks().showProgress(k);
        if (search->isOpen())
            search->close();
        search->setComNumber(k);
        // A COM number that fails to open or to take the poll gets an error line in comlist and no
        // type line.
        if (!search->open()) {
            cf.comlist.append(searchErrorLine(k, search->lastError()));
            continue;
        }
        if (!search->write(cu::pollCommand())) {
            cf.comlist.append(searchErrorLine(k, search->lastError()));
            search->close();
            continue;
        }
        clock().sleepMs(100);
        QByteArray answer = search->readAll();
        // Only an answer starting with '?' counts. Anything else is dropped, and the COM number's
        // line then has an empty type.
        if (!answer.startsWith('?'))
            answer.clear();
        QString type;
        if (!answer.isEmpty()) {
            // One answer may hold both marks; it then counts twice.
            if (answer.contains("?#")) {
                type = QStringLiteral("RZ");
                // At most eight devices get a slot; further ones still get their type line in
                // comlist.
                if (count < kSlots)
                    reportDevice(++count, k, type);
            }
            if (answer.contains("?:")) {
                type = QStringLiteral("CU");
                if (count < kSlots)
                    reportDevice(++count, k, type);
            }
            // A CU with crossings of cars not yet reported answers the poll
            // with a lap message instead of its status: that is a CU too
            // (else driving before the program starts would hide it).
            if (type.isEmpty() && cu::decodeLap(cu::fromBytes(answer.left(answer.indexOf('$') + 1)))) {
                type = QStringLiteral("CU");
                if (count < kSlots)
                    reportDevice(++count, k, type);
            }
            if (type.isEmpty())
                type = QStringLiteral("NONE");
        }
        cf.comlist.append(QStringLiteral("PORT ") + QString::number(k) + QStringLiteral("  ") + type);
        search->close();
    }

    playsound(QStringLiteral("plop.wav"), 101);
    if (search->isOpen())
        search->close();
    cf.cuports = QString::number(count);

    for (int i = 1; i <= kSlots; ++i) {
        PortService *race = cf.MSComm[i];
        if (!race)
            continue;
        // Race port i reopens only if it was open and at least i devices were found. With devices
        // on COM3 and COM7, race port 2 gets COM 7.
        if (wasOpen[i] && i <= count) {
            race->setComNumber(cf.portlist.at(i).toInt());
            race->open(); // a port that fails stays closed; the poller retries
        } else if (race->isOpen()) {
            race->close();
        }
    }
}
}
