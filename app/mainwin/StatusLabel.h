#pragma once
// TStatusLabel: the status bar's notice (StatusBarMess). A text wider than
// the label is shown from its start and cut at the right with an ellipsis,
// its whole wording in the tooltip; a text that fits shows whole, aligned as
// the label says. text() keeps the whole text.
// Main thread only.

#include <QLabel>

class TStatusLabel final : public QLabel {
public:
    explicit TStatusLabel(QWidget* parent);

    // What the label draws: the text, or its start and an ellipsis when it
    // is wider than the contents rectangle.
    QString ShownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
