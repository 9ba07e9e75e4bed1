/*
 * In place of SNMP: a request is a line on standard input, and all that the agent has to say is a line on standard
 * output, of the form KIND DEVICE TEXT. Each request ends with a line of the kind "done" or "failed". The agent runs
 * until its input ends.
 */
#include <eoc/device_table.h>
#include <sched.h>
#include <stdarg.h>
#include <string.h>

#include "../box/box.h"
#include "agent.h"

static const char usage[] =
    "devices | authorise MAC | withdraw MAC | model SLOT VLAN MBIT | template ID VLAN MBIT ADDRESSES | apply MAC ID";

/* Each call prints one whole line with a single printf, so lines from different threads do not
   mix. Text beyond 255 characters is cut off. */
void report(const char* kind, const char* mac, const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    printf("%-8s %-17s  %s\n", kind, mac ? mac : "head-end", text);
}

static const char* status_of(const di_elem* device) { return device->status == DI_ONLINE ? "online" : "offline"; }

static void report_cnu(const di_elem* cnu) {
    /* Port digits sit at the even positions: port index 2 writes '3' at position 4, or a dash if
       the port is disabled. While switch_read_count is 0 the loop does not run and the question
       marks stay. */
    char ports[] = "? ? ? ?";
    for (int port = 0; port < EOC_CNU_PORTS && cnu->switch_read_count; ++port) {
        ports[2 * port] = cnu->ports[port].enabled ? (char)('1' + port) : '-';
    }
    report("device", cnu->mac, "CNU %3u  %3u  %-7s  %-10s  %s  %3u/%3u Mbit/s  %2u dB", cnu->id, cnu->parent_id,
           status_of(cnu), cnu->authorised ? "yes" : "no", ports, cnu->phy_rate_to, cnu->phy_rate_from,
           cnu->attenuation);
}

static int report_devices(void) {
    di_node* list = NULL;
    int count;
    while ((count = get_di_elem_list(EOC_ANY, EOC_ANY, &list)) == EOC_BUSY) sched_yield();
    /* A negative count is an error code and becomes the result of the request. EOC_BUSY does not
       get this far, as the loop above asks again until it has another answer. */
    if (count < 0) return count;

    report("columns", "address", "device   CLT  status   authorised  ports    down/up         attenuation");
    for (const di_node* node = list; node; node = node->next) {
        const di_elem* device = &node->elem;
        if (device->role == DI_ROLE_CNU) {
            report_cnu(device);
        } else {
            report("device", device->mac, "CLT %3u       %s", device->id, status_of(device));
        }
    }
    free_di_list(list);
    return EOC_OK;
}

/* Tries the forms in turn. sscanf returns the number of fields it converted, so "model 1 100"
   yields two instead of three and falls through to the usage line. Only "devices" is compared as a
   whole. */
static int serve(const char* request) {
    /* Holds 17 characters, as in 02:00:00:00:00:01, and the terminating zero. The width in each
       %17s below depends on this size. */
    char mac[18];
    unsigned id = 0;
    unsigned addresses = 0;
    service offer = {0};
    if (strcmp(request, "devices") == 0) return report_devices();
    if (sscanf(request, "authorise %17s", mac) == 1) return set_authorisation(mac, true);
    if (sscanf(request, "withdraw %17s", mac) == 1) return set_authorisation(mac, false);
    if (sscanf(request, "model %u %u %u", &id, &offer.vlan, &offer.megabits) == 3) return set_model(id, offer);
    if (sscanf(request, "template %u %u %u %u", &id, &offer.vlan, &offer.megabits, &addresses) == 4) {
        return set_template(id, offer, addresses);
    }
    if (sscanf(request, "apply %17s %u", mac, &id) == 2) return apply_template(mac, id);
    report("usage", NULL, "%s", usage);
    return EOC_BAD_ARGUMENT;
}

int main(int argc, char** argv) {
    (void)argc;
    box_require(argv[0]);
    /* Must come before the first output. On a pipe or socket stdout would otherwise be fully
       buffered, and a reader would wait for answers still held here. */
    setvbuf(stdout, NULL, _IOLBF, 0);
    if (start_libraries() != EOC_OK) return EXIT_FAILURE;

    char request[128];
    while (fgets(request, sizeof request, stdin)) {
        /* If the last line has no newline, strcspn stops at the terminating zero and the write
           changes nothing. */
        request[strcspn(request, "\n")] = '\0';
        const int result = serve(request);
        if (result == EOC_OK) {
            report("done", NULL, "%s", request);
        } else {
            report("failed", NULL, "%s: code %d", request, result);
        }
    }
    /* Returning from main ends every remaining thread, so those that write files have to finish
       first. */
    stop_libraries();
    return EXIT_SUCCESS;
}
