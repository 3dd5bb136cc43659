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
    // The last character met in each slot is found without a hash look-up (a slot holds no
    // ASCII character: code 0 marks it empty).
    Recent &recent = recent_[code % recent_.size()];
    if (recent.code == code)
        return recent.width;
    const auto found = other_.constFind(code);
    qreal width = 0;
    if (found != other_.cend()) {
        width = *found;
    } else {
        width = metrics_.horizontalAdvance(c);
        other_.insert(code, width);
    }
    recent = {code, width};
    return width;
}

qreal CharacterAdvances::text_width(const QString &text)
{
    qreal width = 0;
    for (const QChar c : text) {
        // The ASCII advances already asked are read here, without a call.
        const char16_t code = c.unicode();
        const qreal known = code < ascii_.size() ? ascii_[code] : -1;
        width += known >= 0 ? known : of(c);
    }
    return width;
}
