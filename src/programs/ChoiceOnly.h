#pragma once

#include <QObject>

namespace quorvel {

// Makes a drop-down list choice-only: typed characters no longer jump to an
// item, while the keys that open and walk the list (arrows, F4, Alt+Down,
// Space) keep working for keyboard users.
class ChoiceOnly final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoiceOnly)
public:
    // Installs itself on `target` and is owned by it.
    static void install(QObject* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ChoiceOnly(QObject* parent) : QObject(parent) {}
};

} // namespace quorvel
