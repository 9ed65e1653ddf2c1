#pragma once
#include "shell/controls.h"

namespace zvt {
// The caption bar of an option row: white text on the row's gradient, set
// to one side so that the value field or the choices next to it stay clear.
class OptionBar : public GradientButton {
    Q_OBJECT
public:
    explicit OptionBar(Qt::Alignment alignment, QWidget *parent = nullptr);
    Qt::Alignment alignment() const { return m_alignment; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Qt::Alignment m_alignment;
};
}
