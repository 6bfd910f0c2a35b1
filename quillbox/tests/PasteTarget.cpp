// A one-field Qt window for the end-to-end test: it takes the keyboard focus and prints its text
// on standard output after every change, so the test sees what a paste put there. With --grab it
// first grabs Ctrl+Alt+9 on the root window, playing another program that owns that combination.
#include <QApplication>
#include <QLineEdit>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <iostream>

namespace {

bool GrabCtrlAlt9()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr)
        return false;
    xcb_connection_t* connection = x11->connection();
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 0x39);
    const xcb_keycode_t nine = codes != nullptr ? codes[0] : XCB_NO_SYMBOL;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_grab_key_checked(connection, 0, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                                           nine, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::free(error);
    return nine != XCB_NO_SYMBOL && error == nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--grab")))
        std::cout << (GrabCtrlAlt9() ? "grabbed" : "grab failed") << std::endl;
    QLineEdit field;
    field.setWindowTitle(QStringLiteral("paste target"));
    field.resize(400, 40);
    QObject::connect(&field, &QLineEdit::textChanged,
                     [](const QString& text) { std::cout << "text: " << text.toStdString() << std::endl; });
    field.show();
    field.activateWindow();
    field.setFocus();
    std::cout << "ready" << std::endl;
    return QApplication::exec();
}
