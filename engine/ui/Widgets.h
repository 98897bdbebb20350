#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextLayout.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class DrawList;
struct UiElement;

// A UI element that draws something (images and text labels).
class Graphic : public Behaviour {
public:
    Color color() const { return m_color; }
    void setColor(Color c) { m_color = c; }
    // Sets red, green and blue, keeping the alpha.
    void setRgb(Color c) { m_color = {c.r, c.g, c.b, m_color.a}; }
    float alpha() const { return m_color.a; }
    void setAlpha(float a) { m_color.a = a; }
    bool raycastTarget = true;

    virtual void drawUi(DrawList& list, const UiElement& e) const = 0;

protected:
    Color m_color = Color::white();
};

// A picture in a UI rectangle (a plain colour without a sprite), optionally filled part way.
class Image : public Graphic {
public:
    enum class FillMethod {
        None,
        Horizontal,
        Vertical,
        Radial
    };
    FillMethod fillMethod = FillMethod::None;
    // Horizontal: from the left (origin 0) or right (1); vertical: from the bottom (0) or top (1);
    // radial: clockwise from the top.
    int fillOrigin = 0;

    void setSprite(SpriteRef s) { m_sprite = std::move(s); }
    void setSpritePath(std::string_view path);
    const SpriteRef& sprite() const { return m_sprite; }
    // Clamped to 0..1; NaN counts as 0.
    void setFillAmount(float amount);
    float fillAmount() const { return m_fill; }

    void drawUi(DrawList& list, const UiElement& e) const override;

private:
    SpriteRef m_sprite;
    float m_fill = 1.0f;
};

// A text label: rich-text colour tags, line breaks, alignment, size. Its layout is cached and rebuilt only
// when the text, style, rectangle or raster scale changes; glyphs come from the shared glyph atlas.
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    void setText(std::string_view text);
    const std::string& text() const { return m_text; }
    TextStyle style;
    // How many times the layout was built (a redraw of unchanged text builds nothing).
    int layoutBuilds() const { return m_builds; }

    void drawUi(DrawList& list, const UiElement& e) const override;

private:
    std::string m_text;
    mutable TextLayoutResult m_layout;
    mutable bool m_dirty = true;
    mutable TextStyle m_builtStyle;
    mutable float m_builtW = -1, m_builtH = -1, m_builtScale = -1;
    mutable int m_builds = 0;
};

// Something that takes presses from the event system.
class Selectable : public Behaviour {
public:
    bool interactable = true;
    // True while the pointer that pressed it is still down (images on the control draw darker then).
    bool isHeld() const { return m_held; }
    void setHeld(bool held) {
        if (held != m_held) s_heldCount += held ? 1 : -1;
        m_held = held;
    }
    // Whether any control is held now: images ask their node for a held control only then.
    static bool anyHeld() { return s_heldCount > 0; }
    ~Selectable() override { setHeld(false); }
    virtual void onPointerDown(Point2 /*local*/, const UiElement&) {}
    virtual void onPointerDrag(Point2 /*local*/, const UiElement&) {}
    // `inside`: released over the same control.
    virtual void onPointerUp(bool /*inside*/) {}
    virtual bool takesKeyboard() const { return false; }
    virtual void onFocusLost() {}

private:
    bool m_held = false;
    static inline int s_heldCount = 0;
};

// A button: a click runs its handler (set directly or bound by name from a layout, optionally with an
// integer argument).
class Button : public Selectable {
public:
    std::function<void()> onClick;
    std::string handlerName; // as written in the layout
    std::optional<int> argument;
    int clickCount() const { return m_clicks; }
    // Runs the handler as a press and release would (also for scripted presses).
    void click();

    void onPointerUp(bool inside) override {
        if (inside) click();
    }

private:
    int m_clicks = 0;
};

// A horizontal slider between minValue and maxValue; dragging sets it; a "fill" image shows it.
class Slider : public Selectable {
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    std::function<void(float)> onValueChanged;
    std::string handlerName;
    Handle<Image> fill; // its fill amount follows the normalised value

    float value() const { return m_value; }
    // Clamps (and rounds for whole numbers); the handler runs when the value changes and notify is set.
    void setValue(float v, bool notify = true);
    float normalizedValue() const;

    void onPointerDown(Point2 local, const UiElement& e) override { onPointerDrag(local, e); }
    void onPointerDrag(Point2 local, const UiElement& e) override;

private:
    float m_value = 0;
};

// An on/off switch; a click flips it; the checkmark node shows while on.
class Toggle : public Selectable {
public:
    std::function<void(bool)> onValueChanged;
    std::string handlerName;
    Handle<Node> checkmark;

    bool isOn() const { return m_on; }
    void setIsOn(bool on, bool notify = true);
    void onPointerUp(bool inside) override {
        if (inside) setIsOn(!m_on);
    }

private:
    bool m_on = false;
};

// A one-line text input: a press focuses it and starts the platform's text input (with IME); typed text,
// backspace and enter come through the event system. Shows its text (or the placeholder when empty) in
// child labels.
class InputField : public Selectable {
public:
    Handle<Text> textComponent;
    Handle<Text> placeholder;
    int characterLimit = 0; // 0: none
    std::function<void(const std::string&)> onEndEdit;

    const std::string& text() const { return m_text; }
    void setText(std::string_view text);
    void clear() { setText(""); }
    bool isFocused() const { return m_focused; }
    void focus();

    void awake() override;
    void onPointerUp(bool inside) override {
        if (inside) focus();
    }
    bool takesKeyboard() const override { return true; }
    void onFocusLost() override;

    // Keyboard side (the event system calls these while focused).
    void insertText(std::string_view utf8);
    void backspace();
    void setComposition(std::string_view utf8);
    void refreshLabel();

private:
    std::string m_text;
    std::string m_composition;
    bool m_focused = false;
};

} // namespace engine
