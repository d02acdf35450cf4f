#pragma once

#include <QLabel>

namespace quorvel {

// A caption in the forms' bold ("Year : ", "Office : ").
inline QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace quorvel
