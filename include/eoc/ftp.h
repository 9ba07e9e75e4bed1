/*
 * The FTP client that fetches upgrades: passive mode, one file at a time, on the caller's thread. It prints the
 * server's replies. No failure ends the process or raises SIGPIPE, and a connection silent for 30 s has failed.
 */
#pragma once

#include <eoc/base.h>
#include <netinet/in.h>

EOC_BEGIN_EXPORTS

enum ftp_result {
    FTP_FAILED = -1,
    FTP_NO_SESSION = -2, /* the server was not reached or did not let us in */
    FTP_UNKNOWN_HOST = 253,
    FTP_BAD_PORT = 254
};

enum { FTP_REPLY_SIZE = 1024, FTP_SHORT_TIMEOUT = 1 };

typedef struct FtpLoginInfo {
    char server[32]; /* dotted address or host name */
    int32_t port;
    char user[64];
    char password[64];
    char file_name[128];
} FtpLoginInfo;
EOC_SIZE(FtpLoginInfo, 292);
EOC_OFFSET(FtpLoginInfo, user, 36);
EOC_OFFSET(FtpLoginInfo, file_name, 164);

/* 1, as it starts: data connections are passive. With 0 none is made. */
extern int mode;

/* Connects, logs in and runs download(): 0, FTP_NO_SESSION, or FTP_FAILED, which may leave part of the file. */
int ftp_get_file(const FtpLoginInfo* login, const char* local_path);

/*
 * Fetches a file over a connection that is logged in: 0 or FTP_FAILED. When the local file exists, it asks on standard
 * output and reads the answer from standard input: "a" keeps it and gives 0, "r" resumes, all else replaces it.
 */
int download(int control, const char* remote_name, const char* local_path);

/* Looks the server up: 1, FTP_BAD_PORT or FTP_UNKNOWN_HOST. */
int fill_host_addr(const char* server, struct sockaddr_in* out, int port);

/* A connected socket, or FTP_FAILED. Replies on it may take 0.3 s with FTP_SHORT_TIMEOUT, else 5 s. */
int xconnect(const struct sockaddr_in* address, int timeout_kind);

/* Reads until the connection is quiet; returns the code of the first reply, or 0 when nothing came. */
int ftp_get_reply(int control);

/*
 * Sends `word`, `argument` (unless NULL) and CR LF. Returns the bytes sent, 0 without a word, or FTP_FAILED, also for
 * an argument that holds a line break.
 */
int ftp_send_cmd(const char* word, const char* argument, int control);

/*
 * Sends `command` as it is (unless NULL) and reads exactly one reply, into FTP_REPLY_SIZE bytes unless `reply` is NULL.
 * Returns its code, or FTP_FAILED when none came.
 */
int send_command(const char* command, char* reply, int control);

/* 1 logged in, 0 refused, FTP_FAILED without `login`, FTP_NO_SESSION when a command could not be sent. */
int ftp_login(int control, const FtpLoginInfo* login);

/* Chooses binary or text transfers: 0 or FTP_FAILED. */
int set_bin_mode(int binary, int control);

/* The file's size, or FTP_FAILED. */
int get_remote_file_size(const char* remote_name, int control);

/* A passive data connection, or FTP_FAILED. The first makes none while `mode` is 0. */
int create_data_sock(int control);
int create_pasv_data_sock(int control);

/* Accepts an active data connection and closes `listener`; returns the connection or FTP_FAILED. */
int get_port_data_connection(int listener);

/* Copies to the end of the input and counts the bytes written: 0, or FTP_FAILED when either side fails. */
int file_copy(int in, int out, int* count);

EOC_END_EXPORTS
