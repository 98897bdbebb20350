/*
 * Turns colours, coordinates and path data into SVG text. Free functions return markup strings:
 * polyD, starD and blobD produce path data, pathEl and its siblings wrap geometry in an element,
 * and styledShape stacks several paths into one shaded shape. An Svg object gathers such strings
 * through raw() and joins them in str(). Its gradient methods write to a separate definitions
 * buffer and return a reference for use as a fill, so a gradient may be requested at any point
 * before str(). Colours stay as unclamped doubles until hex() writes them.
 */
#include "tools/artgen/Svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace artgen {

namespace {
double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
std::string pct(double v) {
    return num(v * 100) + "%";
}
// An empty fill is written out as "none" because SVG would otherwise paint the shape black. A
// stroke needs both a colour and a positive width, and opacity is written only below 1.
std::string attrs(const std::string& fill, const std::string& stroke, double strokeWidth, double opacity) {
    std::string s = " fill=\"" + (fill.empty() ? std::string("none") : fill) + "\"";
    if (!stroke.empty() && strokeWidth > 0)
        s += " stroke=\"" + stroke + "\" stroke-width=\"" + num(strokeWidth) +
             "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
    if (opacity < 1) s += " opacity=\"" + num(opacity) + "\"";
    return s;
}
} // namespace

Rgb hsl(double h, double s, double l) {
    // The second fmod brings negative angles into range: -30 gives -30, then 330, which is stored
    // as 330 / 360.
    h = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0) / 360.0;
    s = clamp01(s);
    l = clamp01(l);
    // Gives one channel from the hue shifted by a third of a turn. The shift leaves t less than
    // one turn outside 0..1, so a single correction is enough.
    auto hue = [](double p, double q, double t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    if (s == 0) return {l, l, l};
    // For hsl(120, 1, 0.5), q is 1 and p is 0, and the three channels come out as 0, 1, 0, pure
    // green.
    double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
    return {hue(p, q, h + 1.0 / 3), hue(p, q, h), hue(p, q, h - 1.0 / 3)};
}

Rgb parseHex(const std::string& hex) {
    unsigned r = 0, g = 0, b = 0;
    // The length and '#' tests come first, so short forms such as "#fff" fall through to black.
    if (hex.size() == 7 && hex[0] == '#' && std::sscanf(hex.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3)
        return {r / 255.0, g / 255.0, b / 255.0};
    return {};
}

std::string hex(const Rgb& c) {
    // Room for '#', six digits and the terminator. Clamping before rounding keeps each channel
    // within 0..255 and so at two digits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", int(std::lround(clamp01(c.r) * 255)),
                  int(std::lround(clamp01(c.g) * 255)), int(std::lround(clamp01(c.b) * 255)));
    return buf;
}

// Neither t nor the result is clamped; a t outside 0..1 extrapolates, and hex() limits the
// channels when writing.
Rgb mix(const Rgb& a, const Rgb& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb lighter(const Rgb& c, double t) {
    return mix(c, {1, 1, 1}, t);
}
Rgb darker(const Rgb& c, double t) {
    return mix(c, {0, 0, 0}, t);
}
Rgb outlineOf(const Rgb& c) {
    // White first drops to 0.22 per channel, then moves halfway to the dark violet, giving (0.14,
    // 0.13, 0.17) or "#24212b".
    return mix(darker(c, 0.78), Rgb{0.06, 0.04, 0.12}, 0.5);
}

// Rounds to two decimals and trims: 12.50 becomes "12.5". Trimming zeros stops at the dot, so
// 100.00 keeps its own zeros and becomes "100". A tiny negative such as -0.001 would read "-0" and
// is turned into "0".
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

Svg::Svg(int width, int height) : m_width(width), m_height(height) {}

Svg& Svg::raw(const std::string& markup) {
    // Markup is appended unchanged, so call order is paint order: later shapes cover earlier ones.
    m_body += markup;
    return *this;
}

std::string Svg::radial(const Rgb& inner, double a0, const Rgb& outer, double a1, double cx, double cy,
                        double r) {
    // The counter is shared with linear(), which keeps ids distinct within one document but not
    // between two Svg objects.
    std::string id = "g" + std::to_string(m_nextId++);
    m_defs += "<radialGradient id=\"" + id + "\" cx=\"" + pct(cx) + "\" cy=\"" + pct(cy) + "\" r=\"" +
              pct(r) + "\"><stop offset=\"0\" stop-color=\"" + hex(inner) + "\" stop-opacity=\"" + num(a0) +
              "\"/><stop offset=\"1\" stop-color=\"" + hex(outer) + "\" stop-opacity=\"" + num(a1) +
              "\"/></radialGradient>";
    return "url(#" + id + ")";
}

std::string Svg::linear(const std::vector<std::pair<Rgb, double>>& stops, double x1, double y1, double x2,
                        double y2) {
    std::string id = "g" + std::to_string(m_nextId++);
    m_defs += "<linearGradient id=\"" + id + "\" x1=\"" + pct(x1) + "\" y1=\"" + pct(y1) + "\" x2=\"" +
              pct(x2) + "\" y2=\"" + pct(y2) + "\">";
    for (size_t i = 0; i < stops.size(); ++i) {
        // Stops are spread evenly, so three land at 0, 0.5 and 1. A lone stop is placed at 0 to
        // avoid dividing by zero.
        double off = stops.size() == 1 ? 0 : double(i) / double(stops.size() - 1);
        m_defs += "<stop offset=\"" + num(off) + "\" stop-color=\"" + hex(stops[i].first) +
                  "\" stop-opacity=\"" + num(stops[i].second) + "\"/>";
    }
    m_defs += "</linearGradient>";
    return "url(#" + id + ")";
}

std::string Svg::str() const {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(m_width) + "\" height=\"" +
           std::to_string(m_height) + "\" viewBox=\"0 0 " + std::to_string(m_width) + " " +
           std::to_string(m_height) + "\"><defs>" + m_defs + "</defs>" + m_body + "</svg>\n";
}

std::string pathEl(const std::string& d, const std::string& fill, const std::string& stroke, double sw,
                   double opacity) {
    return "<path d=\"" + d + "\"" + attrs(fill, stroke, sw, opacity) + "/>";
}
std::string circleEl(double cx, double cy, double r, const std::string& fill, const std::string& stroke,
                     double sw, double opacity) {
    return "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(r) + "\"" +
           attrs(fill, stroke, sw, opacity) + "/>";
}
std::string ellipseEl(double cx, double cy, double rx, double ry, const std::string& fill,
                      const std::string& stroke, double sw, double opacity) {
    return "<ellipse cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" rx=\"" + num(rx) + "\" ry=\"" + num(ry) +
           "\"" + attrs(fill, stroke, sw, opacity) + "/>";
}
std::string rectEl(double x, double y, double w, double h, double rx, const std::string& fill,
                   const std::string& stroke, double sw, double opacity) {
    return "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" + num(h) +
           "\" rx=\"" + num(rx) + "\"" + attrs(fill, stroke, sw, opacity) + "/>";
}
std::string lineEl(double x1, double y1, double x2, double y2, const std::string& stroke, double width,
                   double opacity) {
    // An open path with no fill, so the line gets the round ends that attrs() adds to strokes.
    return pathEl("M" + num(x1) + " " + num(y1) + "L" + num(x2) + " " + num(y2), "", stroke, width, opacity);
}
std::string group(const std::string& transform, const std::string& inner, double opacity) {
    std::string s = "<g";
    if (!transform.empty()) s += " transform=\"" + transform + "\"";
    if (opacity < 1) s += " opacity=\"" + num(opacity) + "\"";
    return s + ">" + inner + "</g>";
}

std::string polyD(const std::vector<std::pair<double, double>>& pts) {
    std::string d;
    for (size_t i = 0; i < pts.size(); ++i)
        d += (i ? "L" : "M") + num(pts[i].first) + " " + num(pts[i].second);
    return d + "Z";
}

std::string starD(double cx, double cy, int points, double ro, double ri, double rot) {
    std::vector<std::pair<double, double>> pts;
    // Fewer than three tips are raised to three. The loop then alternates outer and inner corners,
    // 180 / n degrees apart: 36 degrees for a five-pointed star.
    const int n = std::max(3, points);
    for (int i = 0; i < 2 * n; ++i) {
        double a = (rot + 180.0 * i / n) * std::numbers::pi / 180;
        double r = i % 2 ? ri : ro;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return polyD(pts);
}

std::string blobD(double cx, double cy, double rx, double ry, int lobes, double wobble, double phase) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 48; ++i) {
        double a = 2 * std::numbers::pi * i / 48;
        // The radius swings between 1 - wobble and 1 + wobble. A whole number of lobes makes the
        // last point meet the first without a jump.
        double k = 1 + wobble * std::sin(lobes * a + phase);
        pts.push_back({cx + rx * k * std::cos(a), cy + ry * k * std::sin(a)});
    }
    return polyD(pts);
}

std::string styledShape(const std::string& d, const Rgb& fill, double outline, double cx, double cy,
                        double r) {
    // Flat fill, then a darker copy shrunk towards the lower right, a lighter one towards the upper left,
    // and the outline on top so both tones stay inside it.
    std::string s = pathEl(d, hex(fill));
    // Scaling by 0.9 pulls towards the origin, so 0.1 * cx puts the centre back before the 0.14 *
    // r shift. The highlight does the same with 0.55 and 0.45, which lands its centre at cx - 0.3
    // * r.
    s += group("translate(" + num(0.1 * cx + 0.14 * r) + " " + num(0.1 * cy + 0.14 * r) + ") scale(0.9)",
               pathEl(d, hex(darker(fill, 0.32)), "", 0, 0.55));
    s += group("translate(" + num(0.45 * cx - 0.3 * r) + " " + num(0.45 * cy - 0.3 * r) + ") scale(0.55)",
               pathEl(d, hex(lighter(fill, 0.42)), "", 0, 0.6));
    s += pathEl(d, "", hex(outlineOf(fill)), outline);
    return s;
}

} // namespace artgen
