/*
 * Software upgrades fetched by FTP: the head-end's image, which is installed by a reboot, and archives of CNU firmware
 * and PIBs, which become control requests. The progress of the first shows in the device's swup_conf_elem, that of the
 * second in the CNU's cnu_update_info.
 */
#pragma once

#include <eoc/upgrade_table.h>

#define UPGRADE_SOCKET_PATH "/tmp/SOFTWARE_REMOTE_SEVER_socket"

EOC_BEGIN_EXPORTS

struct FtpLoginInfo;

enum upgrade_type { UPGRADE_HEAD_END = 1, UPGRADE_HEAD_END_2 = 2, UPGRADE_CNU = 3 };
enum upgrade_result { UPGRADE_FAILED = -1, UPGRADE_NO_SOCKET = -3 };
enum { UPGRADE_LIST_VALUES = 17, UPGRADE_LIST_VALUE_SIZE = 64 };

/* A request. A text that fills its field needs no terminator. */
typedef struct update_info {
    char server[20];
    int32_t port;
    char user[32];
    char password[32];
    uint32_t updatetype;   /* enum upgrade_type; any other is ignored */
    swup_conf_elem record; /* file_names is the file to fetch, id_b the CNU's index */
} update_info;
EOC_SIZE(update_info, 400);
EOC_OFFSET(update_info, record, 92);

/* For the agent. */

/* Starts the thread that runs requests, one at a time: 0 (also when it runs already) or EOC_NO_RESOURCE. */
int sys_software_update(void);

/* 1 once that thread has its socket. */
int _eoc_soft_thd_running(void);

/*
 * Sends a request to that thread, over the socket that the agent's sys_send_loacal_sock makes of the other arguments.
 * Returns the result of sending, UPGRADE_NO_SOCKET, or EOC_BAD_ARGUMENT for any NULL.
 */
int sys_software_info_send(const update_info* request, const char* first, const char* second);

/* Requests are run only while this is 1, as it starts. It is 0 while one runs. */
extern int g_soft_upgrade_flag;

/*
 * Installs /tmp/upgrade.bin in place of the old image, web files, archives and logs, and reboots; this takes about
 * 17 s. Without a valid image there it returns UPGRADE_FAILED and touches none of those.
 */
int web_upgrade_main(void);

/* Runs web_upgrade_main on a new thread: 0, or UPGRADE_FAILED when there is none to be had. */
int web_upgrade_process(void);

/* The steps of an upgrade. */

/* Waits for one request and runs it. Returns its result, 0 when it is ignored, or UPGRADE_NO_SOCKET. */
int receive_software_packet(int socket);

/*
 * Fetches, checks and installs a head-end image, storing each status through the request's record. Returns 0 when the
 * box is rebooting, the result of storing the status when the image is invalid, else UPGRADE_FAILED.
 */
int UpdateTuvo(update_info* request, const struct FtpLoginInfo* login);

/*
 * Fetches and unpacks a CNU archive and queues the requests for its files. Returns 0 once it is unpacked (the row says
 * whether anything was queued), else UPGRADE_FAILED. An archive may hold only files and folders, all below its own top.
 */
int UpdateCnu(const update_info* request, const struct FtpLoginInfo* login);

/* 0 for a valid head-end image. Otherwise it prints why not, removes the file and returns UPGRADE_FAILED. */
int checkUpgrade(const char* path);

/* The CRC-32 of a file from `offset` on (all ones when nothing can be read there), and of a buffer. */
uint32_t GetFileCRC32(const char* path, int offset);
uint32_t Get_CRC(const void* bytes, int length);

/* Reads what follows the "=" in the lines of the unpacked archive's list: 0, or UPGRADE_FAILED without a list. */
int prasing_update_file(char values[][UPGRADE_LIST_VALUE_SIZE]);

/* Trims values 10 (firmware) and 12 (PIB) and tells whether each names a staged file that is not empty. Returns 0. */
int update_nvm_pib_file(char values[][UPGRADE_LIST_VALUE_SIZE], int* has_firmware, int* has_pib);

EOC_END_EXPORTS
