// Takes the Wayland clipboard through the data-control protocol with the given types and contents,
// as a password manager does when it marks a secret:
//   quillbox-wayland-offer [--silent] TYPE=TEXT ...   (TEXT is after the last "=")
// prints "owned" once the compositor has taken the selection and serves it until another program
// takes the clipboard (then it exits 0) or it is ended. With --silent it answers no request: it
// keeps each pipe open and writes nothing, as a program that hangs.
#include "wlr-data-control-unstable-v1-client.h"

#include <wayland-client.h>

#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

struct State
{
    wl_seat* seat = nullptr;
    zwlr_data_control_manager_v1* manager = nullptr;
    std::map<std::string, std::string> contents;
    bool silent = false;
    bool cancelled = false;
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
{
    auto* state = static_cast<State*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && state->seat == nullptr)
        state->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
        state->manager = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

void OnSend(void* data, zwlr_data_control_source_v1*, const char* type, std::int32_t fd)
{
    const auto* state = static_cast<State*>(data);
    if (state->silent) {
        std::cout << "asked for " << type << std::endl;
        return; // the pipe stays open, unanswered, until the program ends
    }
    if (const auto it = state->contents.find(type); it != state->contents.end())
        (void)!write(fd, it->second.data(), it->second.size());
    close(fd);
}

void OnCancelled(void* data, zwlr_data_control_source_v1*)
{
    static_cast<State*>(data)->cancelled = true;
}

} // namespace

int main(int argc, char** argv)
{
    State state;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--silent") {
            state.silent = true;
            continue;
        }
        const auto equals = argument.rfind('=');
        if (equals == std::string::npos) {
            std::cerr << "usage: quillbox-wayland-offer TYPE=TEXT ..." << std::endl;
            return 2;
        }
        state.contents[argument.substr(0, equals)] = argument.substr(equals + 1);
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::cerr << "quillbox-wayland-offer: no Wayland display" << std::endl;
        return 1;
    }
    const wl_registry_listener registryListener{OnGlobal, OnGlobalRemove};
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, &state);
    wl_display_roundtrip(display);
    if (state.seat == nullptr || state.manager == nullptr) {
        std::cerr << "quillbox-wayland-offer: the compositor offers no data control" << std::endl;
        return 1;
    }
    zwlr_data_control_source_v1* source = zwlr_data_control_manager_v1_create_data_source(state.manager);
    const zwlr_data_control_source_v1_listener sourceListener{OnSend, OnCancelled};
    zwlr_data_control_source_v1_add_listener(source, &sourceListener, &state);
    for (const auto& [type, text] : state.contents)
        zwlr_data_control_source_v1_offer(source, type.c_str());
    zwlr_data_control_device_v1* device = zwlr_data_control_manager_v1_get_data_device(state.manager, state.seat);
    zwlr_data_control_device_v1_set_selection(device, source);
    wl_display_roundtrip(display);
    std::cout << "owned" << std::endl;
    while (!state.cancelled && wl_display_dispatch(display) >= 0) {
    }
    wl_display_disconnect(display);
    return 0;
}
