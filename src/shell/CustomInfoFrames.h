#pragma once

#include <QFrame>

namespace quorvel {

// Base of every content frame. The main window calls the hooks; all are
// empty here.
class TCustomInfoFrame : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCustomInfoFrame)
public:
    Q_INVOKABLE explicit TCustomInfoFrame(QWidget* parent = nullptr);
    ~TCustomInfoFrame() override = default;

    virtual void AfterCreation() {}
    virtual void BeforeDestruct() {}
    virtual void AfterSkinChange() {}
    virtual void BeforeSkinChange() {}
    virtual void SkinActiveChanged() {}
};

} // namespace quorvel
