#!/usr/bin/perl
# Walks one tag of a compound index as XBase::Index sees it: "recno<TAB>key"
# per entry, in the order the tree holds them. Type C for character keys,
# N for numeric and date keys.
use strict;
use warnings;
use XBase;
use XBase::Index;
my ($file, $tag, $type) = @ARGV;
my $index = XBase::Index->new($file, tag => $tag, type => ($type || 'C'))
    or die XBase::Index->errstr;
$index->prepare_select or die $index->errstr;
binmode STDOUT;
while (my ($key, $recno) = $index->fetch) {
    print "$recno\t$key\n";
}
