#pragma once
// A screen of the program opened (or waited for) as a person sees it: made,
// drawn and not closing; null (and the test failed) when it does not come.
#include "shell/screen.h"
#include "shell/screenmanager.h"

#include <QtTest>

namespace zvttest {
template <class T>
T *waitForScreen(const QString &name, int timeoutMs = 5000)
{
    T *s = nullptr;
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT((s = qobject_cast<T *>(zvt::screens().find(name))) && s->drawnLive()
                                     && !s->isClosing(),
                                 timeoutMs);
    }();
    return s;
}

template <class T>
T *openScreen(const QString &name, int timeoutMs = 5000)
{
    zvt::screens().show(name);
    return waitForScreen<T>(name, timeoutMs);
}
}
