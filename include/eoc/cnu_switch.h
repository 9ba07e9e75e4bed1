/*
 * The RTL8306 switch of a CNU: its registers, and the block of commands that the CNU keeps for it.
 *
 * The switch has PHYs 0 to 6 with registers 0 to 31 on pages 0 to 3. Ports 0 to 3 are the user ports and port 4 is the
 * up-link, each the PHY of its number; port 5 is PHY 6.
 *
 * The functions here and in cnu_switch_vlan.h, cnu_switch_ports.h and cnu_switch_qos.h work on the CNU that is the
 * peer of the session's channel.
 * - A setter sends nothing. It appends commands to the one command block of the process, which
 *   rtl8306_WriteConfToFlash stores in the CNU, whose firmware replays it. It returns 0, or EOC_TABLE_FULL when the
 *   block's 1,400 commands are used up. Only one programming sequence may run at a time.
 * - A getter reads at once. It returns 0 or the code of the message that failed, and its outputs count only after 0.
 * - Unless a function says otherwise, an argument out of range or a missing output gives EOC_BAD_ARGUMENT before
 *   anything is appended or sent.
 */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

struct int6k;

/* One register write, as it lies in the base command file and in the CNU's memory. */
typedef struct SmiCommand {
    uint16_t header; /* head of an MDIO write frame: 0x8005 | PHY << 4 | register << 9 */
    uint16_t data;
    uint16_t mask; /* the bits that are set from `data`; the others keep their value */
} SmiCommand;
EOC_SIZE(SmiCommand, 6);

enum rtl8306_result {
    RTL8306_OUT_OF_RANGE = -2, /* what some functions give for a value out of range; they say so */

    RTL8306_BLOCK_UNFIT = -2, /* the block has lost a command or holds more than 1,023; nothing was sent */
    RTL8306_START_FAILED = -3,
    RTL8306_CHUNK_FAILED = -10,
    RTL8306_LAST_CHUNK_FAILED = -11,
    RTL8306_COMMIT_FAILED = -12
};

/* Appends one command, without a page select. PHY and register are taken modulo 32. */
int smiWrite(struct int6k* session, uint32_t phy, uint32_t reg, uint16_t data, uint16_t mask);

/* Append a page select and a write of the bits in `mask`, or of one bit (`value` is 0 or 1). */
int rtl8306_setAsicPhyReg(struct int6k* session, uint32_t phy, uint32_t reg, uint32_t page, uint16_t data,
                          uint16_t mask);
int rtl8306_setAsicPhyRegBit(struct int6k* session, uint32_t phy, uint32_t reg, uint32_t bit, uint32_t page,
                             uint32_t value);

/* Select the page and read a register, or one bit of it. EOC_BUSY while another thread runs a command. */
int rtl8306_getAsicPhyReg(struct int6k* session, uint32_t phy, uint32_t reg, uint32_t page, uint32_t* out);
int rtl8306_getAsicPhyRegBit(struct int6k* session, uint32_t phy, uint32_t reg, uint32_t bit, uint32_t page,
                             uint32_t* out);

/* Spins through `thousands` times 1,000 empty iterations. */
void delay_sleep1(uint32_t thousands);

/* Puts the complement of the exclusive-or of a block's words into `out`: 1, or 0 for a length not divisible by 4. */
int CalcCheckSum(const void* block, uint32_t length, uint8_t out[4]);

/*
 * Stores the command block and an empty companion block in the CNU's non-volatile memory; the block keeps its commands.
 * Returns 0 or the rtl8306_result of the step that failed; a busy command lock fails the start.
 */
int rtl8306_WriteConfToFlash(struct int6k* session);

/* As rtl8306_WriteConfToFlash, without the companion block and with its progress in com.log. */
int rtl8306_WriteConfToFlash_0(struct int6k* session);

/* Stores only the companion block, with its flag set. The codes are those of rtl8306_WriteConfToFlash. */
int rtl8306_ClearFlash(struct int6k* session);

EOC_END_EXPORTS
