/*
 * Keeps a pointer to the single live application object and forwards background and foreground
 * notices to it; with no object alive they do nothing.
 */
#include "engine/core/Application.h"

#include <cassert>

namespace eng {
namespace {
Application* g_instance = nullptr;
}

Application::Application() {
    assert(!g_instance && "exactly one application object");
    g_instance = this;
}

Application::~Application() {
    if (g_instance == this) g_instance = nullptr;
}

Application* Application::instance() {
    return g_instance;
}

void Application::notifyBackground() {
    if (g_instance) g_instance->onBackground();
}

void Application::notifyForeground() {
    if (g_instance) g_instance->onForeground();
}

}  // namespace eng
