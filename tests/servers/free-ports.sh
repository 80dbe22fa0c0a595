#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints COUNT distinct TCP ports that are free on 127.0.0.1 right now, one a line.
# The system picks them (bind to port 0); all stay bound until every one is chosen.
set -eu
exec perl -MIO::Socket::INET -e '
    my @held;
    for (1 .. ($ARGV[0] || 1)) {
        my $s = IO::Socket::INET->new(Listen => 1, LocalAddr => "127.0.0.1", LocalPort => 0,
                                      Proto => "tcp") or die "no free port: $!\n";
        push @held, $s;
        print $s->sockport, "\n";
    }' "${1:-1}"
