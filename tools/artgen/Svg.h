#pragma once
// Small helpers for writing the game's vector pictures: colours in HSL, and an SVG document builder with
// the house style (dark outline, flat fill, one highlight and one shadow tone, light from the upper left).
#include <string>
#include <vector>

namespace artgen {

// A colour as RGB in 0..1.
struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb hsl(double hueDegrees, double saturation, double lightness);
Rgb parseHex(const std::string& hex); // "#rrggbb"; black when malformed
std::string hex(const Rgb& c);
Rgb mix(const Rgb& a, const Rgb& b, double t);
Rgb lighter(const Rgb& c, double t); // towards white
Rgb darker(const Rgb& c, double t);  // towards black
// The outline tone for a fill: a deep, slightly saturated shade of it.
Rgb outlineOf(const Rgb& c);

// Number formatting for coordinates (short, locale-independent).
std::string num(double v);

// An SVG document of a given pixel size. Shapes are appended as text; gradients get unique ids.
class Svg {
public:
    Svg(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Raw markup (inside <svg>).
    Svg& raw(const std::string& markup);
    // A radial gradient from `inner` (alpha a0) to `outer` (alpha a1); returns "url(#id)".
    std::string radial(const Rgb& inner, double a0, const Rgb& outer, double a1, double cx = 0.5,
                       double cy = 0.5, double r = 0.5);
    // A linear gradient along (x1,y1)→(x2,y2) in box units through the given stops (colour, opacity).
    std::string linear(const std::vector<std::pair<Rgb, double>>& stops, double x1 = 0, double y1 = 0,
                       double x2 = 0, double y2 = 1);
    std::string str() const;

private:
    int m_width, m_height;
    std::string m_defs, m_body;
    int m_nextId = 0;
};

// Shape markup. `fill` is a colour or "url(#…)"; `stroke` empty for none.
std::string pathEl(const std::string& d, const std::string& fill, const std::string& stroke = "",
                   double strokeWidth = 0, double opacity = 1);
std::string circleEl(double cx, double cy, double r, const std::string& fill, const std::string& stroke = "",
                     double strokeWidth = 0, double opacity = 1);
std::string ellipseEl(double cx, double cy, double rx, double ry, const std::string& fill,
                      const std::string& stroke = "", double strokeWidth = 0, double opacity = 1);
std::string rectEl(double x, double y, double w, double h, double rx, const std::string& fill,
                   const std::string& stroke = "", double strokeWidth = 0, double opacity = 1);
std::string lineEl(double x1, double y1, double x2, double y2, const std::string& stroke, double width,
                   double opacity = 1);
std::string group(const std::string& transform, const std::string& inner, double opacity = 1);

// Path helpers.
// A closed polygon through the points.
std::string polyD(const std::vector<std::pair<double, double>>& pts);
// A regular star or polygon: `points` tips, outer and inner radius, rotated by `rot` degrees.
std::string starD(double cx, double cy, int points, double rOuter, double rInner, double rotDegrees = -90);
// An ellipse as a path (for shapes that need a path).
std::string blobD(double cx, double cy, double rx, double ry, int lobes, double wobble, double phase);

// A filled shape in the house style: outline, flat fill, highlight (upper left) and shadow (lower right),
// drawn as shrunken copies of the shape about its centre (cx, cy) and rough radius r.
std::string styledShape(const std::string& d, const Rgb& fill, double outline, double cx, double cy,
                        double r);

} // namespace artgen
