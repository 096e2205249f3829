// gaugebench view: the gauges of a module in a window, updated as the simulator
// updates them, with every variable the module reads at hand to change, its
// mouse areas live and the module reloaded whenever its file is rebuilt.
//
// This file is the window's Win32 side: its messages, each handed to the code
// of its job (bench/front/window/), and the message loop.
#include <windows.h>

#include <ostream>

#include "bench/front/window.h"
#include "bench/front/window/input.h"
#include "bench/front/window/paint.h"
#include "bench/front/window/view.h"

namespace bench {

namespace {

constexpr UINT tick_ms = 10;  // timer period; updates are counted against the clock

View* the_view = nullptr;

// Closing ends the message loop and leaves the window to go with the
// program, which ends at once: destroying it first takes seconds under Wine
// without a window manager, which waits for the window's withdrawal.
void close_window() { PostQuitMessage(0); }

// Does what an input left to do; the message's result.
LRESULT respond(View& view, After after, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (after) {
        case After::nothing: break;
        case After::point:
            // Pointer moves come faster than paints: they share the next one.
            InvalidateRect(window, nullptr, FALSE);
            write_state(view);
            break;
        case After::show: input_done(view, false); break;
        case After::update: input_done(view); break;
        case After::close: close_window(); break;
        case After::pass: return DefWindowProcA(window, message, wparam, lparam);
    }
    return 0;
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    View* view = the_view;
    if (!view || !view->window) return DefWindowProcA(window, message, wparam, lparam);
    const int x = short(LOWORD(lparam)), y = short(HIWORD(lparam));
    auto done = [&](After after) { return respond(*view, after, window, message, wparam, lparam); };
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            RECT client;
            GetClientRect(window, &client);
            paint(*view, dc, client);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_TIMER: tick(*view); return 0;
        case WM_SIZE:
            share_client(view->viewport, view->build.loaded.get(), LOWORD(lparam), HIWORD(lparam));
            // Shown, the state says the new size; before, the first state is written once it is.
            return IsWindowVisible(window) ? done(After::show) : 0;
        case WM_MOUSEMOVE: {
            if (!view->tracking) {
                // WM_MOUSELEAVE once the pointer leaves: no place is shown then.
                TRACKMOUSEEVENT track{.cbSize = sizeof track, .dwFlags = TME_LEAVE, .hwndTrack = window, .dwHoverTime = 0};
                view->tracking = TrackMouseEvent(&track);
            }
            return done(mouse_move(*view, x, y, wparam & MK_SHIFT));
        }
        case WM_MOUSELEAVE:
            view->tracking = false;
            mouse_left(*view);
            return done(After::point);
        case WM_RBUTTONDOWN:
            start_drag(*view, x, y);
            SetCapture(window);
            return 0;
        case WM_RBUTTONUP:
            end_drag(*view);
            ReleaseCapture();
            return 0;
        case WM_LBUTTONDOWN: {
            const LRESULT result = done(left_button(*view, x, y));
            if (view->placing.drag) SetCapture(window);
            return result;
        }
        case WM_LBUTTONUP:
            if (view->placing.drag) ReleaseCapture();
            return done(left_button_up(*view));
        case WM_CAPTURECHANGED:
            if (view->placing.drag && HWND(lparam) != window) return done(left_button_up(*view));
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lparam) == HTCLIENT) {
                if (const HCURSOR cursor = pointer_cursor(*view)) {
                    SetCursor(cursor);
                    return TRUE;
                }
            }
            break;
        case WM_MOUSEWHEEL: {
            POINT at{x, y};  // on the screen
            ScreenToClient(window, &at);
            return done(wheel(*view, GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA, GET_KEYSTATE_WPARAM(wparam) & MK_CONTROL,
                              GET_KEYSTATE_WPARAM(wparam) & MK_SHIFT, at.x, at.y));
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            view->focused = message == WM_SETFOCUS;
            return done(After::point);
        case WM_KEYDOWN: return done(key_down(*view, wparam));
        case WM_CHAR: return done(character(*view, char(wparam)));
        case WM_CLOSE:
            if (may_close(*view)) close_window();
            else done(After::show);
            return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

int run_window(const Options& options, std::ostream& out, std::ostream& err) {
    View view;
    if (!open_view(view, options, err)) return 1;

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA type{};
    type.lpfnWndProc = window_procedure;
    type.hInstance = instance;
    type.hCursor = LoadCursor(nullptr, IDC_ARROW);
    type.lpszClassName = "gaugebench view";
    RegisterClassA(&type);
    the_view = &view;
    view.window = CreateWindowA(type.lpszClassName, window_title(view).c_str(),
                                WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 640,
                                480, nullptr, nullptr, instance, nullptr);
    if (!view.window) {
        err << "gaugebench view: cannot open a window (error " << GetLastError() << ")\n";
        the_view = nullptr;
        return 1;
    }
    size_window(view.window, view.viewport, view.build.loaded.get(), view.variables.list.size());
    out << showing_line(view) << std::endl;  // before the window shows, and its first state is written
    view.clock.started = GetTickCount64();
    update_all(view, view.clock.updates_per_key);
    ShowWindow(view.window, SW_SHOW);
    SetForegroundWindow(view.window);
    SetTimer(view.window, 1, tick_ms, nullptr);
    input_done(view, false);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    the_view = nullptr;
    view.build.loaded.reset();
    if (view.stuck) return 1;
    out << "gaugebench view: closed" << std::endl;
    return 0;
}

}  // namespace bench
