// The exit statuses of kestrel: the one list that the program returns, the
// README's table names and the command-line cases expect (a test compares
// the three). A run without a verdict (time or memory limit, a search cut
// short, one interrupt) ends with `exit_safe` like a safe verdict; scripts
// tell them apart with --quiet or --json.
#pragma once

enum exit_status_t : int {
    exit_safe = 0,              // verification successful, no verdict, --help, --version
    exit_input_error = 1,       // input error or unexpected exception
    exit_handler_failed = 3,    // the signal handler could not be installed
    exit_terminated = 5,        // a second interrupt or SIGTERM: no verdict
    exit_unexpected_signal = 7, // a signal the handler does not expect
    exit_unsafe = 10,           // verification failed: the target can be covered
    exit_internal_error = 99    // an inconsistency found while pruning, or evidence that fails
};
