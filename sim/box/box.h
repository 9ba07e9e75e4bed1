/* What a program knows about the box that sim/box/run puts it in. */
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#define BOX_NEAR_END "eth1" /* the head-end's port */
#define BOX_NEAR_MAC "02:00:00:00:00:01"
#define BOX_FAR_END "coax0"        /* the other end of its cable */
#define BOX_REBOOTS "/run/reboots" /* one line for each call of /sbin/reboot */

/* Ends the program unless it runs in a box. The first call of every program that loads the libraries. */
static inline void box_require(const char* program) {
    if (access("/.eoc-box", F_OK) == 0) return;
    fprintf(stderr, "%s deletes files, kills processes and reboots. Start it in a box: sim/box/run %s\n", program,
            program);
    exit(EXIT_FAILURE);
}
