/*
 * A stand-in for the SNMP agent, and the example to copy from. It needs the installed libraries and nothing else:
 *
 *     cc -o agent lifecycle.c callbacks.c requests.c console.c $(pkg-config --cflags --libs edci)
 *
 * On a head-end the program must be called snmpd: that is what the libraries kill when the white list is beyond repair.
 * An integrator needs lifecycle.c, callbacks.c and requests.c. The fourth file, console.c, takes the place of SNMP.
 */
#pragma once

#include <stdbool.h>

/* lifecycle.c */

/* Starts both libraries and all their threads. Returns 0, or the code of the first step that failed. */
int start_libraries(void);

/* Ends the threads that write files, and waits for them. The others end with the process. */
void stop_libraries(void);

/* requests.c: what the handlers of set requests do. Each returns 0 or an eoc_result. */

/* What a subscriber gets on every user port. */
typedef struct service {
    unsigned vlan;
    unsigned megabits; /* a second, in each direction */
} service;

/* Gives or withdraws a CNU's authorisation. The next probe round acts on it. */
int set_authorisation(const char* mac, bool authorised);

/* Changes the model in a slot, from 1. The next probe round programs the CNUs that follow it. */
int set_model(unsigned slot, service offer);

/* Changes a template, which also limits the addresses that a CNU's chip bridges. No CNU is touched yet. */
int set_template(unsigned id, service offer, unsigned addresses);

/* Takes an online CNU off its model, binds it to a template that has been set, and programs its chip and switch. */
int apply_template(const char* mac, unsigned id);

/* console.c */

/* Tells the operator something about a device, or about the head-end when `mac` is NULL. For any thread. */
void report(const char* kind, const char* mac, const char* format, ...) __attribute__((format(printf, 3, 4)));
