#include "components/character_advances.h"

CharacterAdvances::CharacterAdvances(const QFont &font) : font_(font), metrics_(font)
{
    ascii_.fill(-1);
}

qreal CharacterAdvances::of(QChar c)
{
    const char16_t code = c.unicode();
    if (code < ascii_.size()) {
        qreal &known = ascii_[code];
        if (known < 0)
            known = metrics_.horizontalAdvance(c);
        return known;
    }
    const auto found = other_.constFind(code);
    if (found != other_.cend())
        return *found;
    const qreal width = metrics_.horizontalAdvance(c);
    other_.insert(code, width);
    return width;
}

qreal CharacterAdvances::text_width(const QString &text)
{
    qreal width = 0;
    for (const QChar c : text)
        width += of(c);
    return width;
}
