// What `make demo` shows: a plant, an agent that manages it, and what happens to four of the subscribers.
//
//     demo CLTS CNUS
#include <algorithm>
#include <charconv>
#include <iostream>

#include "sim/box/box.h"
#include "sim/demo/hurry.h"
#include "sim/demo/stage.h"
#include "sim/plant/plant.h"

namespace demo {
namespace {

using std::to_string;

constexpr int most_clts = 4;
constexpr int fewest_cnus = 4;  // one for each part in the story
constexpr int most_cnus = 256;
constexpr int most_cnus_of_a_clt = 98;  // its station list is one frame

// Index into a CNU's parameter bytes, at which the address limit of an applied template is looked
// up.
constexpr size_t pib_address_limit = 8157;

// The four parts go to the first CNUs, numbers 0 to 3. They must stay below the screen's limit of
// shown CNUs, or their events would be counted instead of printed.
const std::string unplugged = sim::cnu_mac(0);
const std::string withdrawn = sim::cnu_mac(1);
const std::string looped = sim::cnu_mac(2);
const std::string templated = sim::cnu_mac(3);

std::string counted(int count, const std::string& noun) {
    return to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

/// What a subscriber gets on one port, as the switch's registers have it.
std::string service_on(const sim::CnuSwitch& ethernet, int port) {
    // The result is compared for equality with the texts in the story, so its wording has to match
    // theirs. The switch stores rates in steps of 65,536 bit/s and rounds them on reading: 305
    // steps are 19.99 Mbit/s and give "20 Mbit/s".
    if (!ethernet.port_is_open(port)) return "closed";
    const int vlan = ethernet.port_vlan(port);
    const int megabits = ethernet.port_megabits(port);
    return "open, " + (vlan ? "VLAN " + to_string(vlan) : "no VLAN") + ", " + to_string(megabits) + " Mbit/s";
}

/// The settings that a head-end leaves the factory with, and the shortest probe interval.
void configure_head_end(const sim::Plant& plant) {
    // These files have to be there before a Story is made, since its Stage owns the agent process.
    // Each stream is a temporary, so its file is written and closed at the end of the statement.
    std::ofstream("/syscfg/sysconfig") << "[IP]\nLAN=192.168.1.6\nLANMASK=255.255.255.0\nGATEWAY=192.168.1.1\n"
                                       << "[SWITCH]\nLANMAC=" BOX_NEAR_MAC "\n";
    std::ofstream("/syscfg/eoc_snmp.conf")
        << "[TUVO]\nMANUF_INFO=" << sim::manufacturer_text << "\nHARD_VER=1.0\nDEV_SN=1\n[QLRS]\nPROB_INTVL=3\n";
    // Opening is enough to create the file, or to empty an old one.
    std::ofstream("/syscfg/EOC_DPC_TPL_KEY_CTL").flush();
    std::ofstream("/syscfg/EOC_DPC_CONF_KEY_CTL").flush();
    plant.register_clts();
}

/// Neighbours share a CLT, and their cables differ in length.
void lay_cables(sim::Plant& plant, int clts, int cnus) {
    for (int i = 0; i < cnus; ++i) {
        // Integer division deals the CNUs out in runs whose lengths differ by at most one. With 4
        // CLTs and 10 CNUs, the CLTs get 3, 2, 3 and 2. So no CLT exceeds its own limit if the
        // total is within the limit for all.
        const std::string mac = plant.add_cnu(sim::clt_mac(i * clts / cnus));
        // The loss runs through 0 to 18 in a mixed order, as 7 and 19 have no common factor. CNU 3
        // has 21 % 19 = 2, which gives an attenuation of 23 and rates of 146 down and 137 up.
        plant.change(mac, [loss = i * 7 % 19](sim::Device& cnu) {
            cnu.downstream.attenuation = cnu.upstream.attenuation = 21 + loss;
            cnu.rate_down = 150 - 2 * loss;
            cnu.rate_up = 141 - 2 * loss;
        });
    }
}

// Each chapter changes the plant or sends the agent a request, then waits until the agent's lines
// and the simulated chips show the effect. A wait that runs out throws, which ends the story. The
// screen and the plant are held by reference and must outlive it.
class Story {
public:
    Story(Screen& screen, sim::Plant& plant, int clts, int cnus)
        : screen_(screen), plant_(plant), stage_(screen), clts_(clts), cnus_(cnus) {}

    // The order matters. Ports are checked on all CNUs before one loses its authorisation for
    // good, and the looped CNU is expected to return to the service that the changed model gave
    // it.
    void tell() {
        find_the_plant();
        unplug_a_cnu();
        change_the_model();
        withdraw_an_authorisation();
        make_a_loop();
        apply_a_template();
        chapter("The device table at the end");
        // The text spans two columns of the row, so its spaces must match the table's own.
        screen_.table(await_devices(withdrawn, "no          - - - -"));
        stage_.finish();
    }

private:
    void find_the_plant() {
        chapter("The agent starts the libraries, which find the plant and program each CNU from its model");
        // The alarms may come in any order, since hear() also searches the lines that earlier
        // calls took in.
        for (int i = 0; i < clts_; ++i) stage_.hear({"alarm", sim::clt_mac(i), "CLT online"});
        for (int i = 0; i < cnus_; ++i) stage_.hear({"alarm", sim::cnu_mac(i), "CNU online"});
        check_all_ports("open, no VLAN, 8 Mbit/s");
        screen_.table(await_devices());
    }

    void unplug_a_cnu() {
        chapter("A CNU is unplugged, and comes back");
        screen_.event({"plant", unplugged, "the coax cable is pulled"});
        plant_.unplug(unplugged);
        hear_change_of_status(unplugged, "offline");

        screen_.event({"plant", unplugged, "the cable is plugged in again"});
        plant_.replug(unplugged);
        hear_change_of_status(unplugged, "online");
    }

    void change_the_model() {
        chapter("The operator changes the model, and the CNUs follow");
        request("model 1", "VLAN 100, 20 Mbit/s", "model 1 100 20");
        check_all_ports(model_service);
    }

    void withdraw_an_authorisation() {
        chapter("A CNU loses its authorisation, and with it its ports");
        request(withdrawn, "withdraw the authorisation", "withdraw " + withdrawn);
        check_ports(withdrawn, "closed");
    }

    void make_a_loop() {
        chapter("A subscriber makes a loop, and is cut off until it is gone");
        set_loop(true, "two ports are joined by a patch cable");
        stage_.hear({"alarm", looped, "loop found"});
        check_ports(looped, "closed");

        set_loop(false, "the patch cable is removed");
        stage_.hear({"alarm", looped, "loop cleared"});
        // Open ports are expected after this request, not as soon as the loop is gone.
        request(looped, "authorise again", "authorise " + looped);
        check_ports(looped, model_service);
    }

    void apply_a_template() {
        chapter("One CNU gets a template of its own");
        request("template 7", "VLAN 200, 50 Mbit/s, at most 5 addresses", "template 7 200 50 5");
        request(templated, "apply template 7", "apply " + templated + " 7");
        // The answer to the request does not show that the chip has the value, so the chip itself
        // is read until it does.
        stage_.await("the limit in the chip", [&] { return plant_.device(templated).pib.at(pib_address_limit) == 5; });
        screen_.event({"checked", templated, "chip's parameters: at most 5 addresses"});
        check_ports(templated, "open, VLAN 200, 50 Mbit/s");
    }

    void chapter(const std::string& title) {
        screen_.chapter(title);
        // Otherwise an alarm from an earlier chapter could pass for one that this chapter waits
        // for.
        stage_.forget();
    }

    void request(const std::string& subject, const std::string& meaning, const std::string& line) {
        screen_.event({"request", subject, meaning});
        // Returns once the agent has finished its answer, whose lines are not needed here. The
        // effect on the plant is awaited separately.
        stage_.ask(line);
    }

    void set_loop(bool on, const std::string& cause) {
        screen_.event({"plant", looped, cause});
        plant_.change(looped, [=](sim::Device& cnu) {
            // Both ends of the patch cable see the loop, so the two ports are set and cleared
            // together.
            for (const int port : {1, 2}) cnu.ethernet.set_loop(port, on);
        });
    }

    void hear_change_of_status(const std::string& cnu, const std::string& status) {
        // Going offline and coming back are both awaited with the same topology trap, so the first
        // must not pass for the second. Forgetting after the cable was changed loses nothing,
        // because the agent's lines are not taken in until the next wait.
        stage_.forget();
        stage_.hear({"alarm", cnu, "CNU " + status});
        stage_.hear({"trap", "head-end", "topology"});
        await_devices(cnu, status);
        screen_.event({"checked", cnu, "device table: " + status});
    }

    void await_ports(const std::string& cnu, const std::string& service) {
        stage_.await("the ports of " + cnu + " to be " + service, [&] {
            // One copy for each round, so that the four ports are judged from the same reading.
            const sim::CnuSwitch ethernet = plant_.device(cnu).ethernet;
            const auto has_service = [&](int port) { return service_on(ethernet, port) == service; };
            return std::ranges::all_of(std::array{0, 1, 2, 3}, has_service);
        });
    }

    void check_ports(const std::string& cnu, const std::string& service) {
        await_ports(cnu, service);
        screen_.event({"checked", cnu, "switch registers: 4 ports " + service});
    }

    void check_all_ports(const std::string& service) {
        for (int i = 0; i < cnus_; ++i) await_ports(sim::cnu_mac(i), service);
        screen_.event({"checked", "all " + counted(cnus_, "CNU"), "switch registers: 4 ports " + service});
    }

    /// The device table, once every device is in it and in service, but for one CNU whose row says `state`.
    std::vector<Line> await_devices(const std::string& cnu = "", const std::string& state = "") {
        // The row of the exceptional CNU is held to `state` alone. Other rows must say "online",
        // and those of CNUs must also show the authorisation and all four ports. "offline" does
        // not contain "online", so it cannot slip through.
        const auto is_right = [&](const Line& row) {
            if (row.device == cnu) return row.says(state);
            return row.says("online") && (!row.says("CNU") || (row.says("yes") && row.says("1 2 3 4")));
        };
        std::vector<Line> rows;
        stage_.await("the device table to agree with the plant", [&] {
            rows = stage_.ask("devices");
            // The first row holds the headings, hence the extra one. The size is compared first,
            // so that skipping that row is valid even if the answer was empty.
            return std::ssize(rows) == 1 + clts_ + cnus_ && std::all_of(rows.begin() + 1, rows.end(), is_right);
        });
        return rows;
    }

    // Must agree with the values in the request "model 1 100 20".
    static constexpr const char* model_service = "open, VLAN 100, 20 Mbit/s";

    Screen& screen_;
    sim::Plant& plant_;
    Stage stage_;
    int clts_;
    int cnus_;
};

/// The whole number that `text` is, or 0.
int number_in(std::string_view text) {
    int number = 0;
    // Parsing has to reach the end of the text, so "12x" gives 0. An empty text and a number too
    // large for an int leave the initial 0 in place, and is_possible() then refuses it.
    return std::from_chars(text.begin(), text.end(), number).ptr == text.end() ? number : 0;
}

bool is_possible(int clts, int cnus) {
    // One CLT allows up to 98 CNUs and two allow 196; from three on, the total of 256 is the
    // tighter limit.
    return clts >= 1 && clts <= most_clts && cnus >= fewest_cnus &&
           cnus <= std::min(most_cnus, clts * most_cnus_of_a_clt);
}

int run(int clts, int cnus) {
    // Declared outside the try block, because the handler still prints on it after the plant and
    // the story are gone.
    Screen screen;
    screen.paragraph("An Ethernet-over-coax head-end with " + counted(clts, "line terminal") + " (CLT) and " +
                     counted(cnus, "subscriber unit") + " (CNU).\nThe libraries are the real ones, in a sandbox; " +
                     "the chips are simulated, and the clock runs " + to_string(clock_speed) + " times as fast.");
    try {
        sim::Plant plant(clts);
        lay_cables(plant, clts, cnus);
        configure_head_end(plant);
        // The story is a temporary, so it and its agent are gone before the plant that it refers
        // to.
        Story(screen, plant, clts, cnus).tell();
    } catch (const std::exception& error) {
        screen.event({"FAILED", "demo", error.what()});
        screen.paragraph("Something did not happen as it should. All that the agent said is in agent.log.");
        return EXIT_FAILURE;
    }
    screen.paragraph("Everything happened as it should.");
    return EXIT_SUCCESS;
}

}  // namespace
}  // namespace demo

int main(int argc, char** argv) {
    using namespace demo;
    // Comes first, since run() overwrites files under /syscfg.
    box_require(argv[0]);
    const int clts = argc == 3 ? number_in(argv[1]) : 0;
    const int cnus = argc == 3 ? number_in(argv[2]) : 0;
    if (is_possible(clts, cnus)) return run(clts, cnus);
    std::cerr << "The demo needs 1 to " << most_clts << " CLTs and " << fewest_cnus << " to " << most_cnus
              << " CNUs, at most " << most_cnus_of_a_clt << " for each CLT. For example: make demo CLTS=4 CNUS=256\n";
    // Distinct from EXIT_FAILURE, which means that the story ran and failed.
    return 2;
}
