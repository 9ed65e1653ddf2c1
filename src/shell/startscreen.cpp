#include "shell/startscreen.h"
#include "shell/clock.h"
#include "shell/controls.h"
#include "shell/datafolder.h"
#include "shell/holders.h"
#include "shell/screen.h"
#include "shell/screenmanager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QKeyEvent>

namespace zvt {

StartScreen::StartScreen(QWidget *parent) : QWidget(parent), m_image(new Picture(this))
{
    setObjectName(QStringLiteral("start"));
    m_image->setObjectName(QStringLiteral("startbackimage"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    Timer0.setInterval(10);
    Timer0.setSingleShot(true);
    connect(&Timer0, &QTimer::timeout, this, [this] {
        Timer0.stop();
        fade(fadeSequence(0, 255, 5, true));
        if (afterFadeIn)
            afterFadeIn();
    });
    connect(&Timer1, &QTimer::timeout, this, &StartScreen::rotateBackground);
    Timer2.setInterval(10);
    Timer2.setSingleShot(true);
    connect(&Timer2, &QTimer::timeout, this, &StartScreen::endProgram);
}

void StartScreen::setOpacity(int value)
{
    m_opacity = value;
    setWindowOpacity(value / 255.0);
    if (onOpacity)
        onOpacity(value);
}

void StartScreen::fade(const QVector<int> &steps)
{
    for (int v : steps) {
        setOpacity(v);
        if (isVisible())
            repaint();
        clock().sleepMs(10);
    }
}

void StartScreen::load(int screenWidth, int screenHeight)
{
    // Random numbers seeded from the clock.
    m_random.seed(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    // The data folders; one that cannot be made is no error here.
    createDataFolders();
    // Opaque while it sets up; the screen size gives the scale factors;
    // borderless and full screen.
    setOpacity(255);
    ScreenManager &sm = screens();
    sm.setScreenSize(screenWidth, screenHeight);
    sm.setHost(this);
    setWindowFlag(Qt::FramelessWindowHint, true);
    setWindowTitle(QStringLiteral("ZVT - ZAZU ZOV LAPCOUNTER"));
    setGeometry(0, 0, screenWidth, screenHeight);
    // The shared holders, then the settings into them.
    resetHolders();
    loadsettings();
    // The background pictures, in name order.
    QStringList pictures;
    const QDir dir(dataPath(QStringLiteral("BACKGROUNDS")));
    const QStringList files = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &f : files) {
        if (pictures.size() >= 32001)
            break;
        pictures.append(dir.filePath(f));
    }
    tempform().backpiclist = pictures;
    m_rotation.setList(pictures);
    // The driver list and the language texts.
    if (loadDriverList)
        loadDriverList();
    if (loadLanguage)
        loadLanguage();
    // The first picture, at random, skipping what does not load.
    m_image->setGeometry(0, 0, screenWidth, screenHeight);
    const double r = random01 ? random01() : m_random.generateDouble();
    m_rotation.start(r, [this](const QString &p) { return m_image->load(p); });
    // Transparent until the fade-in; the pictures rotate at the interval
    // setting.
    setOpacity(0);
    Timer1.setInterval(configform().setupdata.rotationIntervalSeconds() * 1000);
    if (!m_rotation.stopped())
        Timer1.start();
}

void StartScreen::rotateBackground()
{
    const Settings &s = configform().setupdata;
    if (s.intValue(setting::PictureChangeOff) == 1)
        return;
    Timer1.setInterval(s.rotationIntervalSeconds() * 1000);
    m_rotation.advance([this](const QString &p) { return m_image->load(p); });
    if (m_rotation.stopped())
        Timer1.stop();
}

void StartScreen::endProgram()
{
    Timer2.stop();
    Timer1.stop();
    fade(fadeSequence(255, 0, 5, false));
    QCoreApplication::exit(0);
}

void StartScreen::closeEvent(QCloseEvent *event)
{
    if (mayClose && !mayClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void StartScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        const QObjectList layers = children();
        for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
            auto *s = qobject_cast<Screen *>(*it);
            if (!s || !s->isVisible() || s->isClosing() || s->name() == QLatin1String("statuszeile"))
                continue;
            // Only the screen in front: Esc never reaches one behind it.
            if (s->escape())
                event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}
}
