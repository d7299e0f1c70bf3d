#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

// Plays G-code as a laser-mode controller does and measures how far the head moves with the
// beam on and a power above 0. A power word is an S word, or Q of an analogue output;
// M3/M4/M106 switch the beam on, M5/M107 off; a dialect that writes none of them (an analogue
// output, S alone) has its beam always on. Dialects that write no power word run at the power
// set on the machine, taken as above 0.
struct BurnMeter
{
    // One move made burning, in the order played.
    struct Burn
    {
        double x0, y0, x1, y1, power;
    };
    std::vector<Burn> burns;
    double burntMm = 0.0;
    double highestBurnPower = 0.0;   // the highest power word that moved the head burning
    double x = 0.0, y = 0.0;
    bool relative = false;
    bool on = false;
    int motion = 0;        // modal: a line of axis words alone moves as the last G0 or G1
    double power = -1.0;   // unknown until a power word

    void play(const QByteArray &text)
    {
        static const QRegularExpression word(QStringLiteral("([A-Z])\\s*(-?[0-9.]+)"));
        static const QRegularExpression toolOn(QStringLiteral("M0*(3|4|106)(?![0-9])"));
        on = !QString::fromLatin1(text).toUpper().contains(toolOn);
        for (QByteArray line : text.split('\n')) {
            const int comment = line.indexOf(';');
            if (comment >= 0)
                line.truncate(comment);
            const QString l = QString::fromLatin1(line).toUpper();
            double nx = x, ny = y;
            bool moves = false;
            auto it = word.globalMatch(l);
            while (it.hasNext()) {
                const auto m = it.next();
                const QChar letter = m.captured(1).at(0);
                const double v = m.captured(2).toDouble();
                if (letter == QLatin1Char('G')) {
                    if (v == 90)
                        relative = false;
                    else if (v == 91)
                        relative = true;
                    else if (v == 0 || v == 1)
                        motion = int(v);
                } else if (letter == QLatin1Char('M')) {
                    if (v == 3 || v == 4 || v == 106)
                        on = true;
                    else if (v == 5 || v == 107)
                        on = false;
                } else if (letter == QLatin1Char('S') || letter == QLatin1Char('Q')) {
                    power = v;
                } else if (letter == QLatin1Char('X')) {
                    nx = relative ? x + v : v;
                    moves = true;
                } else if (letter == QLatin1Char('Y')) {
                    ny = relative ? y + v : v;
                    moves = true;
                }
            }
            if (moves && motion == 1 && on && power != 0.0) {
                burntMm += std::hypot(nx - x, ny - y);
                burns.push_back({x, y, nx, ny, power});
                highestBurnPower = std::max(highestBurnPower, power);
            }
            x = nx;
            y = ny;
        }
    }
};
