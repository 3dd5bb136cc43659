#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <array>

// The advance of each character of a font, asked of the font once: a cheap estimate of a text's
// width (it misses only kerning, a fraction of a pixel per character pair).
class CharacterAdvances
{
public:
    explicit CharacterAdvances(const QFont &font);

    qreal of(QChar c);
    qreal text_width(const QString &text);
    const QFont &font() const { return font_; }

private:
    QFont font_;
    QFontMetricsF metrics_;
    struct Recent
    {
        char16_t code = 0;
        qreal width = 0;
    };

    std::array<qreal, 128> ascii_{};
    std::array<Recent, 256> recent_{};
    QHash<char16_t, qreal> other_;
};
