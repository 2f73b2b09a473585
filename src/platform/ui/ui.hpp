#pragma once
// The headless UI model: include this for everything UI.
#include "platform/ui/animator.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/controls.hpp"
#include "platform/ui/graphics.hpp"
#include "platform/ui/pointer.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_event.hpp"
#include "platform/ui/ui_system.hpp"
