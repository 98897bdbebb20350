#pragma once
#include "engine/render/DrawList.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/ui/Canvas.h"

#include <string>
#include <vector>

namespace engine {

// Draws the scene each frame: world sprites, particles and world canvases by depth, then screen
// canvases. With a device (the window) it draws every frame; without one (headless) it draws nothing
// until a screenshot is asked for, which the software renderer makes from the same draw list.
class SceneRenderer {
public:
    static SceneRenderer& instance();

    // The window's device (null: headless). Not owned.
    void setDevice(RenderDevice* device) { m_device = device; }
    void setClearColor(Color c) { m_clear = c; }

    // Hooks the Render phase of the frame loop (once).
    void install();
    // Gathers the scene into the draw list (the Render phase does this when there is a device).
    void collect();
    // Render phase work: collect and submit to the device, if any.
    void renderFrame();
    // Draws the current scene with the software renderer and writes it as PNG. False (logged) on failure.
    bool writeScreenshot(const std::string& path);
    // The last picture the software renderer made.
    const Bitmap& lastScreenshot() const { return m_software.target(); }

    const DrawList& drawList() const { return m_list; }
    int lastTextureSwitches() const { return m_list.lastTextureSwitches(); }
    SoftwareRenderer& software() { return m_software; }

private:
    SceneRenderer() = default;
    DrawList m_list;
    std::vector<UiElement> m_elements; // the canvases' layout of the frame, kept for its capacity
    SoftwareRenderer m_software;
    RenderDevice* m_device = nullptr;
    Color m_clear{0.106f, 0.122f, 0.231f, 1}; // night blue
    bool m_installed = false;
};

} // namespace engine
