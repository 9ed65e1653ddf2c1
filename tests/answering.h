#pragma once
// Questions a screen asks, answered for a test: every one with the same
// answer, each kept (title TAB question TAB the answers' captions) so the
// test can count and read them. Back to no answer when it goes.
#include "shell/format.h"
#include "shell/holders.h"

#include <QStringList>

namespace zvttest {
struct Answering {
    explicit Answering(bool yes)
    {
        zvt::setQuestionPresenter([this, yes](bool *answer) {
            questions << zvt::tempform().temp21.caption;
            *answer = yes;
            return true;
        });
    }
    ~Answering() { zvt::setQuestionPresenter({}); }
    Answering(const Answering &) = delete;
    Answering &operator=(const Answering &) = delete;
    QStringList questions;
};
}
