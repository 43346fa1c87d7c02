#include "Contrast.h"

#include <algorithm>
#include <cmath>

namespace code
{
namespace
{
// The relative luminance of a colour as drawn, in 8-bit sRGB.
double Luminance(const QColor &colour)
{
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

QColor WithLightness(const QColor &colour, double lightness)
{
    // An achromatic colour has no hue; any hue gives the same grey.
    const double hue = std::max(0.0, double(colour.hslHueF()));
    QColor moved = QColor::fromHslF(float(hue), colour.hslSaturationF(), float(lightness));
    // Drawing uses 8 bits per channel: judge the colour as it will be drawn.
    return QColor(moved.red(), moved.green(), moved.blue());
}
} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor &colour, const QColor &background, double minimum)
{
    if (ContrastRatio(colour, background) >= minimum)
        return colour;
    // Luminance grows with lightness at a fixed hue and saturation, so moving away from the
    // background's luminance raises the contrast steadily; that way is taken when it gets there.
    const double start = colour.lightnessF();
    const bool darkWorks = ContrastRatio(WithLightness(colour, 0.0), background) >= minimum;
    const bool lightWorks = ContrastRatio(WithLightness(colour, 1.0), background) >= minimum;
    if (!darkWorks && !lightWorks) {
        // No lightness reaches it: the end with more contrast is the best there is.
        const QColor dark = WithLightness(colour, 0.0), light = WithLightness(colour, 1.0);
        return ContrastRatio(dark, background) >= ContrastRatio(light, background) ? dark : light;
    }
    const bool darken = darkWorks && (!lightWorks || Luminance(background) >= Luminance(colour));
    double failing = start;
    double passing = darken ? 0.0 : 1.0;
    for (int step = 0; step < 24; ++step) {
        const double middle = (failing + passing) / 2;
        if (ContrastRatio(WithLightness(colour, middle), background) >= minimum)
            passing = middle;
        else
            failing = middle;
    }
    return WithLightness(colour, passing);
}

} // namespace code
