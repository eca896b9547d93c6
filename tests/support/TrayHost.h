// A notification-area host for tests, where no desktop runs one: a session
// bus of the test's own (a dbus-daemon ended with the test) on which the host
// owns "org.kde.StatusNotifierWatcher", records the status notifier items
// that register, and reads and clicks an item's menu through its
// "com.canonical.dbusmenu" object as a desktop's panel does.
//
//     TrayHost host;
//     SpawnedProgram program(TOMEL_PROGRAM, {}, errors, host.Environment());
//     ASSERT_TRUE(host.WaitForItem());
//     host.MenuLabels();       // {"显示Vellora", "设置", "退出"}
//     host.Click(L"退出");
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tomel_test {

// One entry of an item's menu as the item exports it.
struct TrayMenuItem {
    int id = 0;
    std::wstring label;
    bool separator = false;
    bool visible = true;
    bool enabled = true;
};

class TrayHost {
public:
    // Starts the bus and owns the watcher's name; Ready() says whether both
    // worked (Error() says why not).
    TrayHost();
    ~TrayHost();
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    bool Ready() const;
    std::string Error() const;
    // The bus's address, as DBUS_SESSION_BUS_ADDRESS gives it to a program.
    std::string Address() const;
    // The test process's environment ("NAME=value" each) with
    // DBUS_SESSION_BUS_ADDRESS pointing at this bus, for a program started
    // by the test.
    std::vector<std::string> Environment() const;

    // Waits until an item is registered (true), or until the time is up.
    bool WaitForItem(int seconds = 30);
    // Waits until no item is registered: each one's owner has left the bus.
    bool WaitForNoItem(int seconds = 30);
    // The registered items, "bus-name/object-path" each, oldest first.
    std::vector<std::string> Items() const;

    // The menu of the newest item, every entry of every level in order.
    // Empty when there is no item or its menu cannot be read.
    std::vector<TrayMenuItem> Menu();
    // The labels of the menu's visible entries, separators left out.
    std::vector<std::wstring> MenuLabels();
    // Clicks the visible, enabled entry with this label, as a panel does
    // (the menu's "clicked" event). False when there is no such entry or the
    // item did not take the event.
    bool Click(const std::wstring& label);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tomel_test
